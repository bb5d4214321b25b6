#include "qt_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace bw {
namespace {

// The classic 16-colour palette.
enum Colour {
    kBlack,
    kMaroon,
    kGreen,
    kOlive,
    kNavy,
    kPurple,
    kTeal,
    kSilver,
    kGrey,
    kRed,
    kLime,
    kYellow,
    kBlue,
    kFuchsia,
    kAqua,
    kWhite
};

QVector<QRgb> Palette() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QColor C(Colour c) {
    return QColor(Palette()[c]);
}

void DrawBoard(QPainter& p) {
    p.fillRect(0, 0, 96, 96, C(kBlack));
    p.fillRect(2, 2, 92, 92, C(kGreen));
    // Mounting holes in the corners.
    p.setPen(Qt::NoPen);
    p.setBrush(C(kSilver));
    for (QPoint at : {QPoint(8, 8), QPoint(88, 8), QPoint(8, 88), QPoint(88, 88)})
        p.drawEllipse(at, 4, 4);
    p.setBrush(C(kBlack));
    for (QPoint at : {QPoint(8, 8), QPoint(88, 8), QPoint(8, 88), QPoint(88, 88)})
        p.drawEllipse(at, 1, 1);
}

void DrawTraces(QPainter& p) {
    p.setPen(QPen(C(kOlive), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const QPolygon traces[] = {
        QPolygon({QPoint(16, 30), QPoint(30, 30), QPoint(38, 38)}),
        QPolygon({QPoint(16, 46), QPoint(38, 46)}),
        QPolygon({QPoint(16, 62), QPoint(30, 62), QPoint(38, 54)}),
        QPolygon({QPoint(58, 38), QPoint(66, 30), QPoint(80, 30)}),
        QPolygon({QPoint(58, 54), QPoint(66, 62), QPoint(80, 62)}),
        QPolygon({QPoint(48, 64), QPoint(48, 78), QPoint(70, 78)}),
        QPolygon({QPoint(44, 28), QPoint(44, 16), QPoint(24, 16)}),
    };
    for (const QPolygon& t : traces) p.drawPolyline(t);
    // Solder pads at the trace ends.
    p.setPen(Qt::NoPen);
    p.setBrush(C(kYellow));
    for (QPoint at : {QPoint(16, 30), QPoint(16, 46), QPoint(16, 62), QPoint(80, 30),
                      QPoint(80, 62), QPoint(70, 78), QPoint(24, 16)})
        p.drawEllipse(at, 3, 3);
    p.setBrush(C(kBlack));
    for (QPoint at : {QPoint(16, 30), QPoint(16, 46), QPoint(16, 62), QPoint(80, 30),
                      QPoint(80, 62), QPoint(70, 78), QPoint(24, 16)})
        p.drawRect(at.x(), at.y(), 0, 0);
}

void DrawChip(QPainter& p) {
    // Pins first, then the package over them.
    p.setPen(Qt::NoPen);
    p.setBrush(C(kSilver));
    for (int i = 0; i < 4; ++i) {
        int y = 35 + i * 7;
        p.drawRect(33, y, 5, 3);
        p.drawRect(58, y, 5, 3);
    }
    p.setBrush(C(kBlack));
    p.drawRect(37, 30, 22, 36);
    p.setBrush(C(kGrey));
    p.drawEllipse(QPoint(42, 35), 2, 2);
}

void DrawFlash(QPainter& p) {
    const QPolygon flash({QPoint(60, 4), QPoint(34, 50), QPoint(50, 50), QPoint(30, 92),
                          QPoint(70, 40), QPoint(54, 40), QPoint(74, 4)});
    p.setPen(QPen(C(kBlack), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(C(kYellow));
    p.drawPolygon(flash);
    // A white glint along the flash's upper edge.
    p.setPen(QPen(C(kWhite), 2));
    p.drawLine(QPoint(61, 9), QPoint(42, 44));
    p.setPen(QPen(C(kRed), 1));
    p.drawLine(QPoint(52, 55), QPoint(37, 84));
}

}  // namespace

QImage BrennwerkIconImage() {
    QImage canvas(96, 96, QImage::Format_RGB32);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, false);  // only palette colours, no blending
        DrawBoard(p);
        DrawTraces(p);
        DrawChip(p);
        DrawFlash(p);
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, Palette(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

QIcon BrennwerkIcon() {
    return QIcon(QPixmap::fromImage(BrennwerkIconImage()));
}

}  // namespace bw
