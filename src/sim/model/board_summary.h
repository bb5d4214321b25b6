#pragma once
// What a board holds at the end of a run, as the "board" of the log's last line: its flash's
// fingerprint, whether it was erased and the pages programmed. The simulator's log and the
// converter emulator write the same object.

#include <nlohmann/json.hpp>

namespace bw::sim {

class Board;

nlohmann::ordered_json BoardSummary(const Board& board);

}  // namespace bw::sim
