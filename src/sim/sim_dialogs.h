#pragma once
// Modal dialogs of the simulated PC. Headless, the simulated operator answers them: each is
// closed with OK after the scenario's "dialog_ms"; meanwhile time passes and the dialog's own
// message loop lets the handed-over events through, but no operator input reaches the window.
// On the real display (--gui) a person answers them.

#include <memory>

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

// Modal dialogs on the real display (--gui), answered by a person. In virtual time the
// simulation holds still while a box is open: the box takes no time, nothing of the simulated
// PC, board, operator or the scenario's end happens meanwhile, and the box waits for the person
// however long it takes. In real time the simulation goes on meanwhile, as the real program's
// would.
class PersonDialogs : public Dialogs {
  public:
    PersonDialogs(std::unique_ptr<Dialogs> boxes, Clock& clock)
        : boxes_(std::move(boxes)), clock_(clock) {}
    void ShowMessage(DialogKind kind, const std::string& caption, const std::string& text) override;
    void CloseAll() override { boxes_->CloseAll(); }

  private:
    std::unique_ptr<Dialogs> boxes_;
    Clock& clock_;
};

}  // namespace bw::sim
