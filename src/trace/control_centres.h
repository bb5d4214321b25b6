#pragma once
// The centres of the window's two operator controls, for whoever operates the real program
// from outside (the rig presses "suchen" and opens the port list with the pointer): one more
// trace line once the window is shown,
//   {"t":...,"ev":"trace","controls":{"SuchenButton":[x,y],"ComboBox":[x,y]}}
// in pixels of the window's client area, at the window's density.

#include <ostream>

#include "eventlog/event_log.h"
#include "platform/observer.h"

namespace bw {

class ControlCentres : public EventObserver {
  public:
    // `log` gives the line its time.
    ControlCentres(std::ostream& out, const EventLog& log) : out_(out), log_(log) {}
    void OnWindow(const std::string& caption, int width, int height, bool visible) override;

  private:
    std::ostream& out_;
    const EventLog& log_;
    bool written_ = false;
};

}  // namespace bw
