#include "sim/sim_pc.h"

namespace bw::sim {

SimPc::SimPc(const Scenario& scenario, bool realtime)
    : scenario_(scenario),
      clock_(realtime ? MakeRealClock() : MakeVirtualClock()),
      timeline_(*clock_),
      board_(BoardFor(scenario_, FirstBoardPort(scenario_))),
      ports_(timeline_, scenario_, board_),
      registry_(scenario_),
      devices_(scenario_),
      version_(scenario_),
      cwd_(scenario_),
      files_(scenario_),
      process_(*clock_),
      screen_(scenario_.ppi) {}

Platform SimPc::Services() {
    Platform p;
    p.clock = clock_.get();
    p.timeline = &timeline_;
    p.screen = &screen_;
    p.registry = &registry_;
    p.devices = &devices_;
    p.probe = &ports_;
    p.version = &version_;
    p.cwd = &cwd_;
    p.files = &files_;
    p.sound = &sound_;
    p.process = &process_;
    // The same ports object serves as both the probe and the serial service.
    p.serial = &ports_;
    p.arrivals = &arrivals_;
    return p;
}

void SimPc::SchedulePlugs(double origin) {
    for (const OperatorAction& a : scenario_.operator_actions) {
        if (a.what == OperatorDo::Plug)
            timeline_.ScheduleAt(origin + a.at, [this, a] { Plug(a.port, a.serial); });
        if (a.what == OperatorDo::Unplug)
            timeline_.ScheduleAt(origin + a.at, [this, a] { Unplug(a.port); });
    }
}

// Registry, device names and port all exist before the arrival is announced.
void SimPc::Plug(const std::string& port, const std::string& serial) {
    registry_.AddConverter(serial, port);
    devices_.AddConverter(serial, port);
    ports_.Plug(port);
    arrivals_.Announce(DeviceChange{DeviceChange::Kind::Arrived, port, serial});
}

// The names go first, the announcement follows (the log's "unplug"), then whatever was open
// on the converter fails.
void SimPc::Unplug(const std::string& port) {
    // Devices are removed while the registry still holds the port, since it is handed the
    // registry.
    devices_.RemovePort(port, registry_);
    registry_.RemovePort(port);
    arrivals_.Announce(DeviceChange{DeviceChange::Kind::Removed, port, ""});
    ports_.Unplug(port);
}

}  // namespace bw::sim
