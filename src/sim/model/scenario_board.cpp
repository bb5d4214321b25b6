// The "board" part of a scenario: the board's echo wiring, its answers and the converter's
// faults.

#include <string>

#include "sim/model/scenario.h"
#include "sim/model/scenario_fields.h"

namespace bw::sim {
namespace {

std::map<std::uint64_t, Bytes> ParseStatusReplies(const Field& f) {
    f.ExpectObject();
    std::map<std::uint64_t, Bytes> out;
    for (const auto& item : f.value().items()) {
        Field reply = f.Member(item.key());
        const std::string& k = item.key();
        // The key must be a count of 1 to 9 digits with no leading zero, so "0", "01" and "x"
        // fail, and stoull can never overflow.
        bool digits = !k.empty() && k.size() < 10 && k[0] != '0' &&
                      k.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) reply.Fail("the key must be a count from 1 (the k-th read status)");
        out[std::stoull(k)] = reply.Hex();
    }
    return out;
}

std::vector<Fault> ParseFaults(const Field& f) {
    f.ExpectArray();
    std::vector<Fault> out;
    for (std::size_t i = 0; i < f.value().size(); ++i) {
        Field e = f.Element(i);
        // Each fault object takes only these two members, and both are required.
        e.ExpectObject({"after_tx_bytes", "kind"});
        if (!e.value().contains("after_tx_bytes")) e.Fail("missing \"after_tx_bytes\"");
        if (!e.value().contains("kind")) e.Fail("missing \"kind\"");
        Fault fault;
        fault.after_tx_bytes = e.Member("after_tx_bytes").NonNegativeInteger();
        // The OneOf index maps onto FaultKind's order: unplug 0, line_error 1, stall 2.
        fault.kind =
            static_cast<FaultKind>(e.Member("kind").OneOf({"unplug", "line_error", "stall"}));
        out.push_back(fault);
    }
    return out;
}

}  // namespace

void ParseBoard(const Field& f, BoardConfig& board) {
    f.ExpectObject({"dsr", "cts", "id", "baud_reply", "noise_during_sync", "status_replies",
                    "reply_delay_ms", "page_program_ms", "erase_ms", "echo_delay_ms", "faults"});
    const nlohmann::json& j = f.value();
    // Only the members that are present overwrite `board`, so an absent one keeps whatever the
    // caller passed in, which is the defaults for a fresh BoardConfig.
    if (j.contains("dsr"))
        board.dsr = static_cast<EchoMode>(f.Member("dsr").OneOf({"follows", "off", "on"}));
    if (j.contains("cts"))
        board.cts =
            static_cast<EchoMode>(f.Member("cts").OneOf({"follows", "off", "on", "sticks"}));
    if (j.contains("id"))
        board.id = static_cast<BoardId>(f.Member("id").OneOf({"first", "second", "neither"}));
    if (j.contains("baud_reply")) board.baud_reply = f.Member("baud_reply").Hex();
    if (j.contains("noise_during_sync"))
        board.noise_during_sync = f.Member("noise_during_sync").Hex();
    if (j.contains("status_replies"))
        board.status_replies = ParseStatusReplies(f.Member("status_replies"));
    if (j.contains("reply_delay_ms"))
        board.reply_delay_ms = f.Member("reply_delay_ms").NonNegativeNumber();
    if (j.contains("page_program_ms"))
        board.page_program_ms = f.Member("page_program_ms").NonNegativeNumber();
    if (j.contains("erase_ms")) board.erase_ms = f.Member("erase_ms").NonNegativeNumber();
    if (j.contains("echo_delay_ms"))
        board.echo_delay_ms = f.Member("echo_delay_ms").NonNegativeNumber();
    if (j.contains("faults")) board.faults = ParseFaults(f.Member("faults"));
}

BoardConfig ParseScenarioBoard(const nlohmann::json& j) {
    // The root must be an object. Without "board" the defaults come back, and the other members
    // are neither read nor checked for unknown names.
    Field root(j, "");
    root.ExpectObject();
    BoardConfig board;
    if (j.contains("board")) ParseBoard(root.Member("board"), board);
    return board;
}

}  // namespace bw::sim
