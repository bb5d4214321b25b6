#pragma once
// A board in its boot mode, as the program leaves it: its reset input fell while its mode
// input was high.

#include "sim/model/sim_board.h"

namespace bw::sim {

inline Board Booted(const BoardConfig& config = {}) {
    Board b{config};
    b.DriveLines(true, true, 0);
    b.DriveLines(false, true, 0);
    return b;
}

}  // namespace bw::sim
