#pragma once
// The simulated PC built from a scenario: its clock and timeline, the board behind the
// converter, the serial devices and the operating-system services. The window system and
// the dialogs are added by whoever runs it (the runner, or a test).

#include <memory>

#include "platform/platform.h"
#include "sim/scenario.h"
#include "sim/sim_board.h"
#include "sim/sim_serial_device.h"
#include "sim/sim_services.h"

namespace bw::sim {

class SimPc {
  public:
    SimPc(const Scenario& scenario, bool realtime);
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    const Scenario& scenario() const { return scenario_; }
    Clock& clock() { return *clock_; }
    Timeline& timeline() { return timeline_; }
    Board& board() { return board_; }
    SimPorts& ports() { return ports_; }
    Screen& screen() { return screen_; }

    // Every service but the window system and the dialogs.
    Platform Services();

  private:
    Scenario scenario_;
    std::unique_ptr<Clock> clock_;
    Timeline timeline_;
    Board board_;
    SimPorts ports_;
    SimRegistry registry_;
    SimDeviceNamespace devices_;
    SimVersionInfo version_;
    SimWorkingDirectory cwd_;
    SimFiles files_;
    SimSound sound_;
    SimProcess process_;
    SimScreen screen_;
};

}  // namespace bw::sim
