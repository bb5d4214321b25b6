#pragma once
// Native peers of the controls over Qt widgets (private to the Qt backend).

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/window_system.h"

namespace bw {

// A peer that owns one widget (unless Qt has already deleted it with its parent).
class QtPeer : public ControlPeer {
  public:
    explicit QtPeer(QWidget* widget) : widget_(widget) {}
    ~QtPeer() override;
    QWidget* Widget() const { return widget_; }

    void SetBounds(const PixelRect& r) override;
    void SetFont(const FontSpec& font) override;
    void SetEnabled(bool on) override;
    void SetVisible(bool on) override;
    void Repaint() override;
    void SetFocus() override;

  protected:
    QPointer<QWidget> widget_;
};

// Creates the widget and peer for one control; `parent` is null for a form.
std::unique_ptr<ControlPeer> MakeQtPeer(ControlKind kind, QWidget* parent,
                                        const PeerCallbacks& callbacks);

// Runs a callback from Qt's side: nothing may unwind through Qt's frames.
void CallFromQt(const std::function<void()>& fn);

}  // namespace bw
