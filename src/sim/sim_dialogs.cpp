#include "sim/sim_dialogs.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/platform.h"

namespace bw::sim {
namespace {

// The dialog's message loop; operator input stays out, as the application takes none while
// a modal dialog is open.
void PumpMessages() {
    if (Application) Application->ProcessMessages();
}

// Takes the timeline out of the installed platform for as long as it lives: the message loop
// then finds nothing due in virtual time and waits for native events only.
class TimelineHeld {
  public:
    TimelineHeld() : saved_(Services().timeline) { Services().timeline = nullptr; }
    ~TimelineHeld() { Services().timeline = saved_; }
    TimelineHeld(const TimelineHeld&) = delete;
    TimelineHeld& operator=(const TimelineHeld&) = delete;

  private:
    Timeline* saved_;
};

}  // namespace

void OperatorDialogs::ShowMessage(DialogKind, const std::string&, const std::string&) {
    Clock& clock = timeline_.clock();
    double answered = clock.Now() + dialog_ms_;
    PumpMessages();
    while (clock.Now() < answered) {
        timeline_.RunUntil(std::min(timeline_.NextDue(), answered));
        PumpMessages();
    }
}

void PersonDialogs::ShowMessage(DialogKind kind, const std::string& caption,
                                const std::string& text) {
    if (!clock_.IsVirtual()) {
        boxes_->ShowMessage(kind, caption, text);
        return;
    }
    TimelineHeld held;
    boxes_->ShowMessage(kind, caption, text);
}

}  // namespace bw::sim
