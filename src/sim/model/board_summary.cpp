/*
 * Builds the end-of-run board object; ordered_json keeps its keys in the order flash_sha256,
 * erased, pages.
 */
#include "sim/model/board_summary.h"

#include <cstdio>
#include <string>

#include "eventlog/sha256.h"
#include "sim/model/sim_board.h"

namespace bw::sim {
namespace {

std::string PageName(std::uint32_t address) {
    char text[16];
    // At least four uppercase hex digits: 0x1F00 gives "1F00", 0x12345 gives "12345".
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(address));
    return text;
}

}  // namespace

nlohmann::ordered_json BoardSummary(const Board& board) {
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    for (std::uint32_t p : board.Pages()) pages.push_back(PageName(p));
    nlohmann::ordered_json summary;
    summary["flash_sha256"] = Sha256Hex(board.Flash().data(), board.Flash().size());
    summary["erased"] = board.Erased();
    summary["pages"] = pages;
    return summary;
}

}  // namespace bw::sim
