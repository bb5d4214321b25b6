#include "sim/sim_pc.h"

namespace bw::sim {

SimPc::SimPc(const Scenario& scenario, bool realtime)
    : scenario_(scenario),
      clock_(realtime ? MakeRealClock() : MakeVirtualClock()),
      timeline_(*clock_),
      board_(scenario_.board),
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
    p.serial = &ports_;
    return p;
}

}  // namespace bw::sim
