#include "qt_peers.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "qt_form_peer.h"
#include "qt_screen_sync.h"
#include "qt_text.h"

namespace bw {

void CallFromQt(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        // The controls run their handlers through the application's guard; this only
        // catches what might escape without one (no application object yet).
    }
}

// ---- The common part -----------------------------------------------------------------------

QtPeer::~QtPeer() {
    if (widget_) delete widget_.data();
}

void QtPeer::SetBounds(const PixelRect& r) {
    if (widget_) widget_->setGeometry(r.left, r.top, r.width, r.height);
}

void QtPeer::SetFont(const FontSpec& font) {
    if (!widget_) return;
    QFont f(QString::fromStdString(font.name));
    // A negative height is the character height in pixels; a positive one is in points.
    if (font.height < 0)
        f.setPixelSize(-font.height);
    else if (font.height > 0)
        f.setPointSize(font.height);
    f.setBold(font.bold);
    widget_->setFont(f);
}

void QtPeer::SetEnabled(bool on) {
    if (widget_) widget_->setEnabled(on);
}

void QtPeer::SetVisible(bool on) {
    if (widget_) widget_->setVisible(on);
}

// The program repaints where it takes no messages for a while: the picture must be on the
// screen when the call returns, not when the next message step flushes it.
void QtPeer::Repaint() {
    if (widget_) AwaitFormOnScreen(widget_);
    if (!widget_) return;
    widget_->repaint();
    SyncWithWindowSystem();
}

void QtPeer::SetFocus() {
    if (widget_) widget_->setFocus();
}

namespace {

// ---- Label, panel, group box ---------------------------------------------------------------

class LabelPeer : public QtPeer {
  public:
    explicit LabelPeer(QWidget* parent) : QtPeer(new QLabel(parent)) {
        Label()->setTextFormat(Qt::PlainText);
        Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Label()->setWordWrap(false);  // text wider than the box is cut off
    }
    void SetText(const std::string& text) override {
        if (widget_) Label()->setText(QString::fromStdString(text));
    }

  private:
    QLabel* Label() const { return static_cast<QLabel*>(widget_.data()); }
};

class PanelPeer : public QtPeer {
  public:
    explicit PanelPeer(QWidget* parent) : QtPeer(new QLabel(parent)) {
        Label()->setTextFormat(Qt::PlainText);
        Label()->setAlignment(Qt::AlignCenter);
        Label()->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // the lowered bevel
        Label()->setLineWidth(1);
        Label()->setAutoFillBackground(true);
    }
    void SetText(const std::string& text) override {
        if (widget_) Label()->setText(QString::fromStdString(text));
    }
    void SetColor(PaintColor color) override {
        if (!widget_ || IsSystemColor(color)) return;
        QPalette pal = widget_->palette();
        // Every colour group: a disabled panel keeps its colour and only greys its caption.
        pal.setColor(QPalette::Window, ToQColor(color));
        widget_->setPalette(pal);
    }

  private:
    QLabel* Label() const { return static_cast<QLabel*>(widget_.data()); }
};

class GroupBoxPeer : public QtPeer {
  public:
    explicit GroupBoxPeer(QWidget* parent) : QtPeer(new QGroupBox(parent)) {}
    void SetText(const std::string& text) override {
        if (widget_)
            static_cast<QGroupBox*>(widget_.data())->setTitle(QString::fromStdString(text));
    }
};

// ---- Progress bar --------------------------------------------------------------------------

class ProgressPeer : public QtPeer {
  public:
    explicit ProgressPeer(QWidget* parent) : QtPeer(new QProgressBar(parent)) {
        Bar()->setRange(0, 100);
        Bar()->setTextVisible(false);
        Bar()->setValue(0);
    }
    void SetPosition(int pos) override {
        if (widget_) Bar()->setValue(pos);
    }

  private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget_.data()); }
};

// ---- Combo box and button ------------------------------------------------------------------

class ComboPeer : public QtPeer {
  public:
    ComboPeer(QWidget* parent, std::function<void(int)> picked) : QtPeer(new QComboBox(parent)) {
        Combo()->setEditable(false);
        Combo()->setFocusPolicy(Qt::NoFocus);  // skipped by the Tab key
        // `activated` comes from the operator only, never from setCurrentIndex.
        QObject::connect(Combo(), &QComboBox::activated, Combo(),
                         [picked](int index) { CallFromQt([&] { picked(index); }); });
    }
    void SetItems(const std::vector<std::string>& items) override {
        if (!widget_) return;
        QStringList list;
        for (const std::string& item : items) list << QString::fromStdString(item);
        QSignalBlocker block(Combo());
        Combo()->clear();
        Combo()->addItems(list);
        Combo()->setCurrentIndex(-1);
    }
    void SetItemIndex(int index) override {
        if (!widget_) return;
        QSignalBlocker block(Combo());
        Combo()->setCurrentIndex(index);
    }

  private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget_.data()); }
};

class ButtonPeer : public QtPeer {
  public:
    ButtonPeer(QWidget* parent, std::function<void()> clicked) : QtPeer(new QPushButton(parent)) {
        Button()->setFocusPolicy(Qt::NoFocus);  // skipped by the Tab key
        Button()->setAutoDefault(false);
        QObject::connect(Button(), &QPushButton::clicked, Button(),
                         [clicked] { CallFromQt(clicked); });
    }
    void SetText(const std::string& text) override {
        if (widget_) Button()->setText(QString::fromStdString(text));
    }

  private:
    QPushButton* Button() const { return static_cast<QPushButton*>(widget_.data()); }
};

}  // namespace

std::unique_ptr<ControlPeer> MakeQtPeer(ControlKind kind, QWidget* parent,
                                        const PeerCallbacks& callbacks) {
    std::unique_ptr<QtPeer> peer;
    switch (kind) {
        case ControlKind::Form:
            peer = MakeFormPeer(callbacks.close_requested);
            break;
        case ControlKind::Label:
            peer = std::make_unique<LabelPeer>(parent);
            break;
        case ControlKind::Panel:
            peer = std::make_unique<PanelPeer>(parent);
            break;
        case ControlKind::ProgressBar:
            peer = std::make_unique<ProgressPeer>(parent);
            break;
        case ControlKind::ComboBox:
            peer = std::make_unique<ComboPeer>(parent, callbacks.picked);
            break;
        case ControlKind::Button:
            peer = std::make_unique<ButtonPeer>(parent, callbacks.clicked);
            break;
        case ControlKind::GroupBox:
            peer = std::make_unique<GroupBoxPeer>(parent);
            break;
    }
    if (peer->Widget() && kind != ControlKind::Form) {
        peer->Widget()->setFocusPolicy(Qt::NoFocus);  // no control of this tool is a Tab stop
        peer->Widget()->show();                       // a child shows with its form
    }
    return peer;
}

}  // namespace bw
