#pragma once
// The simulated PC built from a scenario: its clock and timeline, the boards behind the
// converters, the serial devices and the operating-system services, and the converters
// plugged in and taken away at the scenario's times. The window system and the dialogs are
// added by whoever runs it (the runner, or a test).

#include <memory>
#include <string>

#include "platform/device_arrivals.h"
#include "platform/platform.h"
#include "sim/model/scenario.h"
#include "sim/model/sim_board.h"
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
    // The board of the first board port (FirstBoardPort), or an unattached one.
    Board& board() { return board_; }
    SimPorts& ports() { return ports_; }
    Screen& screen() { return screen_; }
    DeviceArrivals& arrivals() { return arrivals_; }

    // Every service but the window system and the dialogs.
    Platform Services();

    // Puts the scenario's plug and unplug actions on the timeline, their times counted from
    // `origin`.
    void SchedulePlugs(double origin);
    // A converter with this serial number is plugged in at `port`, with its board behind it.
    void Plug(const std::string& port, const std::string& serial);
    // The converter at `port` is taken away.
    void Unplug(const std::string& port);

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
    DeviceArrivals arrivals_;
};

}  // namespace bw::sim
