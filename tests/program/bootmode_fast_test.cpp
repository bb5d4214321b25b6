// The fast run (--fast): the board is asked when it is ready instead of being given fixed
// waits. Against boards of different speeds it must send the normal run's bytes (apart from
// repeated read-status commands), show the normal run's texts, wait only as long as the board
// needs, never be less patient than the normal run, and judge the status as it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

constexpr double kByteMs = 10.0 / 9600 * 1000;
constexpr double kPageFrameMs = 259 * kByteMs;
const std::string kSuccess = "Programmierung erfolgreich beendet!";
const std::string kBusy = "Flash in Bearbeitung!";

sim::RunResult SimulateRun(const json& scenario, bool fast) {
    json with_pace = scenario;
    if (fast) with_pace["args"] = json::array({"--fast"});
    return sim::RunScenario(with_pace, BW_SOURCE_DIR "/examples", sim::RunOptions{});
}

// The writes with each run of read-status commands after the erase and after a page taken
// as one, as the normal run sends it.
std::vector<std::string> WithoutRepeatedReads(std::vector<std::string> writes) {
    writes.erase(std::unique(writes.begin(), writes.end(),
                             [](const std::string& a, const std::string& b) {
                                 return a == "70" && b == "70";
                             }),
                 writes.end());
    return writes;
}

// Times of the writes whose bytes are `hex`.
std::vector<double> WriteTimes(const sim::RunResult& r, const std::string& hex) {
    std::vector<double> out;
    for (const json& e : EventsOf(r, "tx"))
        if (e.at("hex") == hex) out.push_back(e.at("t").get<double>());
    return out;
}

// The start of every page frame (the writes of 259 bytes).
std::vector<double> FrameTimes(const sim::RunResult& r) {
    std::vector<double> out;
    for (const json& e : EventsOf(r, "tx"))
        if (e.at("hex").get<std::string>().size() == 2 * 259)
            out.push_back(e.at("t").get<double>());
    return out;
}

std::vector<std::string> PagesProgrammed(const sim::RunResult& r) {
    return r.events.back().at("board").at("pages").get<std::vector<std::string>>();
}

// The longest span from a frame's last byte on the wire to the next frame's start: the
// page's clear status, its read-status commands and their answers.
double LongestGapAfterFrame(const sim::RunResult& r) {
    const auto frames = FrameTimes(r);
    double longest = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        longest = std::max(longest, frames[i + 1] - frames[i] - kPageFrameMs);
    return longest;
}

double ShortestGapAfterFrame(const sim::RunResult& r) {
    const auto frames = FrameTimes(r);
    double shortest = 1e9;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        shortest = std::min(shortest, frames[i + 1] - frames[i] - kPageFrameMs);
    return shortest;
}

struct FastCase {
    const char* name;
    json board;
    std::vector<std::string> dialogs;
    std::size_t pages;
    double min_end_ms;  // the program's exit, in virtual time
    double max_end_ms;
};

// A board that programs at once needs only the wire: 35,236 bytes (36.7 s) plus the start,
// the boot-mode entry and the link set-up, whose waits stay.
TEST(FastRun, BoardsOfEverySpeedGetWhatTheyNeedAndNoMore) {
    const FastCase kCases[] = {
        {"programs at once", json::object(), {kSuccess}, 136, 36700, 42000},
        {"250 ms a page",
         {{"page_program_ms", 250}},
         {kSuccess},
         136,
         36700 + 136 * 250,
         42000 + 136 * 250},
        {"9 s to erase", {{"erase_ms", 9000}}, {kSuccess}, 136, 36700 + 9000, 42000 + 9000},
        {"1.99 s a page: still within the fast run's patience",
         {{"page_program_ms", 1990}},
         {kSuccess},
         136,
         136 * 1990,
         136 * (kPageFrameMs + 1990 + 30) + 3000},
        {"2.5 s a page: busy at the first page",
         {{"page_program_ms", 2500}},
         {kBusy},
         1,
         2000,
         6000},
        {"16 s to erase: busy after 15 s",
         {{"erase_ms", 16000}},
         {kBusy},
         0,
         15000 + 2700,
         15000 + 3500},
        {"erase error",
         {{"status_replies", {{"2", "A0"}}}},
         {"Flash löschen mit Fehler beendet!"},
         0,
         2700,
         3500},
        {"program error at the third page",
         {{"status_replies", {{"5", "90"}}}},
         {"Flash programmieren mit Fehler beendet!!"},
         3,
         2700,
         4500},
        {"ready with another bit: judged as the normal run does",
         {{"status_replies", {{"2", "81"}}}},
         {},
         0,
         2700,
         3500},
        {"one answer lost: asked again",
         {{"status_replies", {{"3", ""}}}},
         {kSuccess},
         136,
         36700,
         42100},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto r = SimulateRun({{"board", c.board}}, true);
        EXPECT_EQ(r.end_state, "ended");
        // A failed run ends with 1, a successful one with 0.
        EXPECT_EQ(r.exit_code, c.dialogs == std::vector<std::string>{kSuccess} ? 0 : 1);
        EXPECT_EQ(DialogTexts(r), c.dialogs);
        EXPECT_EQ(PagesProgrammed(r).size(), c.pages);
        EXPECT_GE(r.end_time_ms, c.min_end_ms);
        EXPECT_LE(r.end_time_ms, c.max_end_ms);
    }
}

// Against a board that is ready at every first question the fast run differs from the normal
// run only in time: the same bytes, texts, lines, bar positions after the erase and flash.
TEST(FastRun, AgainstAQuickBoardItIsTheNormalRunWithoutItsWaits) {
    const auto normal = SimulateRun(json::object(), false);
    const auto fast = SimulateRun(json::object(), true);
    EXPECT_EQ(TxWrites(fast), TxWrites(normal));
    EXPECT_EQ(Labels(RunEvents(fast)), Labels(RunEvents(normal)));
    EXPECT_EQ(LineChanges(fast), LineChanges(normal));
    EXPECT_EQ(DialogTexts(fast), DialogTexts(normal));
    EXPECT_EQ(fast.flash, normal.flash);
    // The erase's bar: the normal run counts 0 to 99 in 6 s; a board erased at once stops it
    // at its first step.
    auto positions = Positions(RunEvents(normal));
    positions.erase(positions.begin() + 2, positions.begin() + 101);
    EXPECT_EQ(Positions(RunEvents(fast)), positions);
    EXPECT_LT(fast.end_time_ms, 42000);
    EXPECT_GT(normal.end_time_ms, 115000);
    // The start until "Connect" is the normal run's to the millisecond.
    EXPECT_NEAR(TimeOfFirst(fast, "label", "text", "Connect"),
                TimeOfFirst(normal, "label", "text", "Connect"), kSpanToleranceMs);
}

// A board that needs 250 ms a page is asked every 10 ms until it is ready: each page waits
// what the board needs plus at most one poll and one question, and the bytes are the normal
// run's with the repeated read-status commands taken as one.
TEST(FastRun, ASlowPageIsAskedForUntilReady) {
    const json scenario = {{"board", {{"page_program_ms", 250}}}};
    const auto fast = SimulateRun(scenario, true);
    const auto normal = SimulateRun(scenario, false);
    ASSERT_EQ(DialogTexts(fast), std::vector<std::string>{kSuccess});
    EXPECT_EQ(WithoutRepeatedReads(TxWrites(fast)), TxWrites(normal));
    EXPECT_EQ(fast.flash, normal.flash);
    // Clear status and the first look at the board cost two byte times and the answer's two.
    EXPECT_GE(ShortestGapAfterFrame(fast), 250);
    EXPECT_LE(LongestGapAfterFrame(fast), 250 + 10 + 8 * kByteMs + 2);
    EXPECT_GT(WriteTimes(fast, "70").size(), 2u * 136);
}

// The erase is asked for every 10 ms while the bar goes on one step every 60 ms up to 99.
TEST(FastRun, ALongEraseIsAskedForWhileTheBarMovesOn) {
    const auto r = SimulateRun({{"board", {{"erase_ms", 9000}}}}, true);
    ASSERT_EQ(DialogTexts(r), std::vector<std::string>{kSuccess});
    const double confirmed = WriteTimes(r, "D0").at(0) + kByteMs;
    const double erased = TimeOfFirst(r, "label", "text", "Flash gelöscht");
    EXPECT_GE(erased - confirmed, 9000);
    EXPECT_LE(erased - confirmed, 9000 + 10 + 4 * kByteMs + 2);
    // The bar between the confirmation and "Flash gelöscht".
    std::vector<double> steps;
    std::vector<int> bar;
    bool erasing = false;
    for (const json& e : r.events) {
        if (e.at("ev") == "tx" && e.at("hex") == "D0") erasing = true;
        if (e.at("ev") == "label" && e.at("text") == "Flash gelöscht") break;
        if (!erasing || e.at("ev") != "progress") continue;
        steps.push_back(e.at("t").get<double>());
        bar.push_back(e.at("pos").get<int>());
    }
    ASSERT_EQ(bar.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bar[i], i);
    // On the normal run's 60 ms grid, each step at the first look at the board after its time.
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i] - steps[0], i * 60.0 - 1);
        EXPECT_LE(steps[i] - steps[0], i * 60.0 + 10 + 4 * kByteMs + 1);
    }
}

// Failures of the line end the fast run as they end the normal one.
TEST(FastRun, LineFaultsEndItAsTheNormalRun) {
    const json kFaults[] = {
        {{"after_tx_bytes", 17000}, {"kind", "stall"}},
        {{"after_tx_bytes", 17000}, {"kind", "unplug"}},
        {{"after_tx_bytes", 40}, {"kind", "stall"}},
    };
    for (const json& fault : kFaults) {
        SCOPED_TRACE(fault.dump());
        const json scenario = {{"board", {{"faults", {fault}}}}, {"until", 200000}};
        const auto fast = SimulateRun(scenario, true);
        const auto normal = SimulateRun(scenario, false);
        EXPECT_EQ(DialogTexts(fast), DialogTexts(normal));
        EXPECT_EQ(fast.end_state, normal.end_state);
        EXPECT_EQ(PagesProgrammed(fast), PagesProgrammed(normal));
    }
}

}  // namespace
}  // namespace bw::testing
