/*
 * Reads out the simulated PC's boards when a run ends: settled to the clock's time first, then
 * summarised per board port for the log or copied into the run's result.
 */
#include "sim/end_boards.h"

#include <algorithm>

#include "sim/model/board_summary.h"

namespace bw::sim {

void SettleBoards(SimPc& pc) {
    const double now = pc.clock().Now();
    pc.board().Settle(now);
    for (const SimPorts::BoardPort& b : pc.ports().Boards()) b.board->Settle(now);
}

nlohmann::ordered_json BoardsSummary(SimPc& pc) {
    nlohmann::ordered_json boards = nlohmann::ordered_json::object();
    for (const SimPorts::BoardPort& b : pc.ports().Boards())
        boards[b.port] = BoardSummary(*b.board);
    return boards;
}

void TakeFlashes(SimPc& pc, RunResult& result) {
    // The first board's flash goes to result.flash; each board port adds its own entry to
    // result.boards, in Boards() order.
    std::copy(pc.board().Flash().begin(), pc.board().Flash().end(), result.flash.begin());
    for (const SimPorts::BoardPort& b : pc.ports().Boards()) {
        BoardAtEnd& end = result.boards.emplace_back();
        end.port = b.port;
        std::copy(b.board->Flash().begin(), b.board->Flash().end(), end.flash.begin());
    }
}

}  // namespace bw::sim
