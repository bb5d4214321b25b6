// The whole program on the simulated PC: a few runs that show the runner's parts meet (the
// program's behaviour itself is tested in tests/program).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "eventlog/sha256.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// Resolves relative scenario paths against the project's examples folder; when a stream is given,
// events are also written there as they happen.
RunResult Simulate(const json& scenario, std::ostream* log = nullptr, RunOptions options = {}) {
    return RunScenario(scenario, BW_SOURCE_DIR "/examples", options, log);
}

// Keeps the run's events whose "ev" field equals ev, in log order; an empty vector if there are
// none.
std::vector<json> Of(const RunResult& r, const std::string& ev) {
    std::vector<json> out;
    std::copy_if(r.events.begin(), r.events.end(), std::back_inserter(out),
                 [&](const json& e) { return e["ev"] == ev; });
    return out;
}

TEST(RunScenarioSmoke, DefaultScenarioProgramsTheBoardAndEnds) {
    std::ostringstream lines;
    RunResult r = Simulate(json::object(), &lines);
    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = Of(r, "dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["type"], "information");
    EXPECT_EQ(dialogs[0]["text"], "Programmierung erfolgreich beendet!");
    // The last event is the end record, which carries the board's state and the time the run
    // stopped.
    const json& end = r.events.back();
    EXPECT_EQ(end["ev"], "end");
    EXPECT_EQ(end["state"], "ended");
    EXPECT_EQ(end["board"]["erased"], true);
    EXPECT_EQ(end["board"]["pages"].size(), 136u);
    // The logged fingerprint must be the hash of the very flash image the run returns.
    EXPECT_EQ(end["board"]["flash_sha256"], Sha256Hex(r.flash.data(), r.flash.size()));
    EXPECT_EQ(end["t"], r.end_time_ms);
    // The stream got the same events, one line each.
    std::istringstream in(lines.str());
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) EXPECT_EQ(json::parse(line), r.events.at(n++));
    EXPECT_EQ(n, r.events.size());
}

TEST(RunScenarioSmoke, TheWindowIsLoggedAtConstructionAndWhenShown) {
    RunResult r = Simulate(json{{"until", 1500}});
    auto windows = Of(r, "window");
    ASSERT_GE(windows.size(), 2u);
    // The first window event comes at t = 0, before it is shown; the second, at 1000 ms, is the
    // one that makes it visible.
    EXPECT_EQ(windows[0]["t"], 0.0);
    EXPECT_EQ(windows[0]["visible"], false);
    EXPECT_EQ(windows[0]["caption"], "Brennwerk v7.3");
    EXPECT_EQ(windows[1]["t"], 1000.0);
    EXPECT_EQ(windows[1]["visible"], true);
}

TEST(RunScenarioSmoke, SameScenarioSameLog) {
    json s = {
        {"board", {{"faults", json::array({{{"after_tx_bytes", 40}, {"kind", "line_error"}}})}}},
        {"until", 20000}};
    // The same scenario, fault included, must give identical event lists on two runs, so logs can
    // be compared byte for byte.
    EXPECT_EQ(Simulate(s).events, Simulate(s).events);
}

struct StateCase {
    const char* scenario;
    const char* state;
};

class EndState : public ::testing::TestWithParam<StateCase> {};

TEST_P(EndState, IsTakenWhereTheSimulationStops) {
    RunResult r = Simulate(json::parse(GetParam().scenario));
    EXPECT_EQ(r.end_state, GetParam().state) << GetParam().scenario;
    EXPECT_EQ(r.events.back()["state"], GetParam().state);
    // Only a run that reached "ended" has an exit code; "running", "idle" and "stalled" runs stop
    // with none.
    EXPECT_EQ(r.exit_code.has_value(), std::string(GetParam().state) == "ended");
}

// A run cut off by "until" alone is "running"; a held COM5 leaves it "idle"; an unplug fault after
// 20 sent bytes leaves it "stalled"; an operator close or a board that is neither kind leads to
// "ended".
INSTANTIATE_TEST_SUITE_P(
    Table, EndState,
    ::testing::Values(StateCase{R"({"until": 5000})", "running"},
                      StateCase{R"({"ports": {"COM5": "held"}, "until": 5000})", "idle"},
                      StateCase{R"({"board": {"faults": [{"after_tx_bytes": 20, "kind": "unplug"}]},
                      "until": 8000})",
                                "stalled"},
                      StateCase{R"({"operator": [{"at": 500, "do": "close"}]})", "ended"},
                      StateCase{R"({"board": {"id": "neither"}})", "ended"}));

TEST(RunScenarioSmoke, UntilStopsTheClockWhereItSays) {
    RunResult r = Simulate(json{{"until", 4321}});
    EXPECT_EQ(r.end_time_ms, 4321);
    EXPECT_EQ(r.events.back()["t"], 4321);
}

TEST(RunScenarioSmoke, AnOperatorActionDuringADialogWaitsForItToClose) {
    // The failed search shows two dialogs of 700 ms each from t = 1000; the press at 1200
    // takes effect when the window takes input again, at 2400.
    RunResult r = Simulate(json::parse(R"({"ports": {"COM5": "held"}, "dialog_ms": 700,
                                      "operator": [{"at": 1200, "do": "suchen"}],
                                      "until": 10000})"));
    auto probes = Of(r, "test_open");
    ASSERT_EQ(probes.size(), 2u);
    // Two dialogs of 700 ms from t = 1000 end at 1000 + 2 × 700 = 2400, so the second probe comes
    // there and not at the press time of 1200.
    EXPECT_EQ(probes[1]["t"], 2400.0);
}

TEST(RunScenarioSmoke, AnUnusableScenarioRunsNothing) {
    // "maybe" is not a cts mode, so parsing throws before anything is simulated.
    EXPECT_THROW(Simulate(json{{"board", {{"cts", "maybe"}}}}), ScenarioError);
}

TEST(RunScenarioRealTime, WaitsTakeRealTime) {
    auto start = std::chrono::steady_clock::now();
    // With these options the clock follows wall time, so the run to 1200 ms really lasts that
    // long.
    RunResult r = Simulate(json{{"until", 1200}}, nullptr, RunOptions{false, true});
    double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The 1150 ms floor allows 50 ms below the simulated 1200 ms.
    EXPECT_GE(wall, 1150);
    EXPECT_EQ(r.end_state, "running");
    EXPECT_EQ(Of(r, "tone").size(), 1u);
}

}  // namespace
}  // namespace bw::sim
