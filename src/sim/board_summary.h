#pragma once
// What the event log's last line says about a board: the SHA-256 of its whole flash, whether
// it was erased, and the pages it programmed in order ("8000", ...).

#include <nlohmann/json.hpp>

namespace bw::sim {

class Board;

nlohmann::ordered_json BoardSummary(const Board& board);

}  // namespace bw::sim
