#pragma once
// When each box could first be answered, for whoever answers the real program's boxes from
// outside (the rig presses Return on them): one more trace line per box,
//   {"t":...,"ev":"trace","box_ready":"<caption>"}
// once the box is on the screen with the keyboard. Its "dialog" line comes when the program
// opens it; on a slow machine the window system shows it a good while later.

#include <ostream>
#include <string>

#include "eventlog/event_log.h"
#include "platform/observer.h"

namespace bw {

class DialogReady : public EventObserver {
  public:
    // `log` gives the line its time.
    DialogReady(std::ostream& out, const EventLog& log) : out_(out), log_(log) {}
    void OnDialogReady(const std::string& caption) override;

  private:
    std::ostream& out_;
    const EventLog& log_;
};

}  // namespace bw
