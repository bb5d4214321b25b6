#include "qt_form_peer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "platform/window_bounds.h"
#include "qt_icon.h"
#include "qt_screen_sync.h"

namespace bw {
namespace {

constexpr int kFrameSettleMs = 100;  // the window manager adds its frame shortly after showing
// How long a repaint waits for a window just shown to reach the screen. An X server with a
// window manager exposes it within a few hundredths of a second; a window that is not exposed
// by then (shown minimised, no window manager answering) is painted as soon as it is.
constexpr int kExposeWaitMs = 1500;

class FormWidget : public QWidget {
  public:
    explicit FormWidget(std::function<void()> close_requested)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
          close_requested_(std::move(close_requested)) {
        setFocusPolicy(Qt::NoFocus);
        setWindowIcon(BrennwerkIcon());
    }

    void SetOuterSize(int width, int height) {
        outer_ = QSize(width, height);
        ApplyOuterSize();
    }
    void SetClientSize(int width, int height) {
        if (!outer_.isValid()) setFixedSize(width, height);
    }
    void RequestCentre() {
        centre_pending_ = true;
        if (isVisible()) Centre();
    }
    // Once per showing: a window is painted on the screen only after the window system has
    // exposed it, and that news comes through the event queue, which the run does not read.
    void AwaitFirstExposure() {
        if (!exposure_pending_ || !isVisible()) return;
        exposure_pending_ = false;  // also when the wait runs out: one wait per showing
        AwaitExposure(windowHandle(), kExposeWaitMs);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // The framework decides (close query, hiding, ending the loop).
        event->ignore();
        CallFromQt(close_requested_);
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!event->spontaneous()) exposure_pending_ = true;
        Settle();
        QTimer::singleShot(kFrameSettleMs, this, [this] { Settle(); });
    }

  private:
    // Border and title bar as the window manager draws them (none under offscreen).
    QMargins FrameMargins() const {
        QRect outer = frameGeometry(), inner = geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QScreen* Screen() const {
        return this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    }
    // The requested outer size, as far as the screen can show it (see window_bounds.h).
    QSize ShownOuterSize() const {
        QScreen* screen = Screen();
        QSize area = screen ? screen->availableGeometry().size() : QSize();
        PixelSize shown =
            BoundedWindowSize({outer_.width(), outer_.height()}, {area.width(), area.height()});
        return QSize(shown.width, shown.height);
    }
    void ApplyOuterSize() {
        if (!outer_.isValid()) return;
        QSize outer = ShownOuterSize();
        QMargins m = FrameMargins();
        // A window smaller than its own frame still has a client area of at least one pixel:
        // the window system refuses an empty window.
        QSize client(std::max(1, outer.width() - m.left() - m.right()),
                     std::max(1, outer.height() - m.top() - m.bottom()));
        if (client != size() || minimumSize() != maximumSize()) setFixedSize(client);
    }
    void Centre() {
        QScreen* screen = Screen();
        if (!screen) return;
        QSize outer = outer_.isValid() ? ShownOuterSize() : frameGeometry().size();
        QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }
    void Settle() {
        ApplyOuterSize();
        if (centre_pending_) Centre();
    }

    std::function<void()> close_requested_;
    QSize outer_;
    bool centre_pending_ = false;
    bool exposure_pending_ = false;
};

class FormPeer : public QtPeer {
  public:
    explicit FormPeer(std::function<void()> close_requested)
        : QtPeer(new FormWidget(std::move(close_requested))) {}

    void SetText(const std::string& text) override {
        if (widget_) widget_->setWindowTitle(QString::fromStdString(text));
    }
    void SetBounds(const PixelRect& r) override {
        if (widget_) Form()->SetClientSize(r.width, r.height);  // the position is the centre
    }
    void SetOuterSize(int width, int height) override {
        if (widget_) Form()->SetOuterSize(width, height);
    }
    void Center() override {
        if (widget_) Form()->RequestCentre();
    }
    void SetFocus() override {
        if (!widget_) return;
        widget_->activateWindow();
        widget_->raise();
    }

  private:
    FormWidget* Form() const { return static_cast<FormWidget*>(widget_.data()); }
};

}  // namespace

void AwaitFormOnScreen(QWidget* widget) {
    if (auto* form = dynamic_cast<FormWidget*>(widget->window())) form->AwaitFirstExposure();
}

std::unique_ptr<QtPeer> MakeFormPeer(std::function<void()> close_requested) {
    return std::make_unique<FormPeer>(std::move(close_requested));
}

}  // namespace bw
