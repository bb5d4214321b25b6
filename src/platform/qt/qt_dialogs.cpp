#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/observer.h"
#include "qt_backend.h"

namespace bw {
namespace {

QMessageBox::Icon IconFor(DialogKind kind) {
    return kind == DialogKind::Information ? QMessageBox::Information : QMessageBox::Critical;
}

// Placed before it is shown: the window manager maps it where it belongs, and the box does
// not jump across the screen after its first paint. Its frame is not known yet, so the
// client area is centred.
void CentreOnScreen(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    w->adjustSize();
    QRect area = screen->availableGeometry();
    QSize size = w->size();
    w->move(area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2);
}

// Drawn on the screen and given the keyboard by the window manager.
bool Ready(QMessageBox& box) {
    const QWindow* window = box.windowHandle();
    return window && window->isExposed() && box.isActiveWindow();
}

class QtDialogs : public Dialogs {
  public:
    void ShowMessage(DialogKind kind, const std::string& caption,
                     const std::string& text) override {
        QPointer<QMessageBox> box = new QMessageBox(IconFor(kind), QString::fromStdString(caption),
                                                    QString::fromStdString(text), QMessageBox::Ok);
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::ApplicationModal);
        open_.push_back(box);
        // Removes the box however the wait ends (also by a halt unwinding the program).
        struct Cleanup {
            QtDialogs* self;
            QPointer<QMessageBox> box;
            ~Cleanup() {
                auto& open = self->open_;
                open.erase(std::remove(open.begin(), open.end(), box), open.end());
                if (box) delete box.data();
            }
        } cleanup{this, box};
        CentreOnScreen(box);
        box->show();
        // Our own modal loop instead of exec(): the application's posted events and timers
        // go on running, and an exception or halt never unwinds through Qt's frames.
        DialogReadyNotice ready(caption);
        while (box && box->isVisible()) {
            ready.Check(Ready(*box));
            if (Application)
                Application->HandleMessage();
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    void CloseAll() override {
        for (const QPointer<QMessageBox>& box : open_)
            if (box) box->hide();
    }

  private:
    std::vector<QPointer<QMessageBox>> open_;
};

class QtScreen : public Screen {
  public:
    int PixelsPerInch() const override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
    }
};

}  // namespace

std::unique_ptr<Dialogs> MakeQtDialogs() {
    EnsureQtApplication();
    return std::make_unique<QtDialogs>();
}

std::unique_ptr<Screen> MakeQtScreen() {
    EnsureQtApplication();
    return std::make_unique<QtScreen>();
}

}  // namespace bw
