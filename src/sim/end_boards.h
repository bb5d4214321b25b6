#pragma once
// What the simulated PC's boards hold when a run ends: the log's "boards" and the run's result.

#include <nlohmann/json.hpp>

#include "sim/sim_pc.h"
#include "sim/simulation.h"

namespace bw::sim {

// Brings every board up to the clock's time (a page or an erase whose time is over is done).
void SettleBoards(SimPc& pc);
// {"COM5": {"flash_sha256": ..., "erased": ..., "pages": [...]}, ...} for every board port.
nlohmann::ordered_json BoardsSummary(SimPc& pc);
// The flash of the first board and of every board port.
void TakeFlashes(SimPc& pc, RunResult& result);

}  // namespace bw::sim
