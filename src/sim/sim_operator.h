#pragma once
// The simulated operator: presses "suchen", picks a port in the list or closes the window at
// the scenario's times. Each action is input to the window: it takes effect at the first
// processing of window messages at or after its time while no modal dialog is open, and a
// disabled control ignores it. Plugging converters in and out is no input to the window: the
// simulated PC does it at its time.

#include <deque>
#include <vector>

#include "platform/clock.h"
#include "sim/model/scenario.h"

namespace bw::sim {

// Whether the action is the operator's input to the window (plugging a converter is not).
bool IsWindowInput(const OperatorAction& a);

class SimOperator {
  public:
    SimOperator(Timeline& timeline, std::vector<OperatorAction> actions)
        : timeline_(timeline), actions_(std::move(actions)) {}

    // Puts the actions on the timeline, their times counted from `origin`.
    void Schedule(double origin);
    // Hands the operator's input to the running application.
    void Attach();

  private:
    void Poll();
    static void Perform(const OperatorAction& a);

    Timeline& timeline_;
    std::vector<OperatorAction> actions_;
    std::deque<OperatorAction> due_;  // actions whose time has come, in order
};

}  // namespace bw::sim
