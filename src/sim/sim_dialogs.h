#pragma once
// Modal dialogs answered by the simulated operator: each is closed with OK after the
// scenario's "dialog_ms". Meanwhile time passes and the dialog's own message loop lets the
// handed-over events through, but no operator input reaches the window.

#include "platform/clock.h"
#include "platform/window_system.h"

namespace bw::sim {

class OperatorDialogs : public Dialogs {
  public:
    OperatorDialogs(Timeline& timeline, double dialog_ms)
        : timeline_(timeline), dialog_ms_(dialog_ms) {}
    void ShowMessage(DialogKind kind, const std::string& caption, const std::string& text) override;

  private:
    Timeline& timeline_;
    double dialog_ms_;
};

}  // namespace bw::sim
