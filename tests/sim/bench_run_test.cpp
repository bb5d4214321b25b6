// Whole runs on a PC with several boards and converters plugged in and taken away: the run
// programs the board behind its own port, the search finds a plugged converter, an unplug
// fails the run on its port only, and the log names the port of each port's event.

#include <gtest/gtest.h>

#include <algorithm>

#include "eventlog/sha256.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// The only dialog text of a successful run; tests compare whole dialog lists with a one-element
// list of it, so any extra dialog also fails them.
constexpr const char* kSuccess = "Programmierung erfolgreich beendet!";
// Number of pages the sample firmware from the examples directory leaves on the run's board; a run
// cut short ends with fewer.
constexpr std::size_t kSamplePages = 136;

RunResult Simulate(const json& scenario) {
    return RunScenario(scenario, BW_SOURCE_DIR "/examples");
}

// Picks the events whose "ev" equals the given name, in log order; they are copies, yet std::find
// can still locate an equal event in the log later.
std::vector<json> Of(const RunResult& r, const std::string& ev) {
    std::vector<json> out;
    std::copy_if(r.events.begin(), r.events.end(), std::back_inserter(out),
                 [&](const json& e) { return e["ev"] == ev; });
    return out;
}

std::vector<std::string> DialogTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : Of(r, "dialog")) out.push_back(e["text"]);
    return out;
}

// Hash of 65536 zero bytes, which the end event must show for a board nobody wrote to, such as
// COM7 in the first test.
std::string ZeroFlashSha() {
    const std::array<std::uint8_t, 65536> zeros{};
    return Sha256Hex(zeros.data(), zeros.size());
}

TEST(BenchRun, TheRunProgramsItsOwnPortsBoardAndTheEndShowsEveryBoard) {
    // COM1 is a free port, not a board, so the end event lists two boards; the run takes COM5, and
    // COM7's board carries the id "second".
    RunResult r = Simulate(json::parse(R"({
        "ports": {"COM1": "free", "COM5": "board", "COM7": "board"},
        "boards": {"COM7": {"id": "second"}}})"));
    EXPECT_EQ(DialogTexts(r), std::vector<std::string>{kSuccess});
    const json& end = r.events.back();
    ASSERT_EQ(end["boards"].size(), 2u);
    // The run's own board is reported twice: once as "board" and once under its port in "boards".
    EXPECT_EQ(end["boards"]["COM5"], end["board"]);
    EXPECT_EQ(end["boards"]["COM5"]["pages"].size(), kSamplePages);
    // COM7 was never touched: old firmware of zeros, no erase and no pages.
    EXPECT_EQ(
        end["boards"]["COM7"],
        json({{"flash_sha256", ZeroFlashSha()}, {"erased", false}, {"pages", json::array()}}));
    // r.boards lists COM5 before COM7, and only COM5's flash equals the r.flash of the run.
    ASSERT_EQ(r.boards.size(), 2u);
    EXPECT_EQ(r.boards[0].port, "COM5");
    EXPECT_EQ(r.boards[0].flash, r.flash);
    EXPECT_EQ(r.boards[1].port, "COM7");
    EXPECT_TRUE(std::all_of(r.boards[1].flash.begin(), r.boards[1].flash.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(BenchRun, EachBoardBehavesAsItsEntrySays) {
    // COM5's board holds neither ID code: the run on COM5 fails, whatever "board" says.
    RunResult r = Simulate(json::parse(R"({
        "ports": {"COM5": "board", "COM7": "board"},
        "board": {"id": "first"}, "boards": {"COM5": {"id": "neither"}}})"));
    EXPECT_NE(DialogTexts(r).front(), kSuccess);
    // The failure comes before any erase, so COM5's flash keeps its old content.
    EXPECT_EQ(r.events.back()["boards"]["COM5"]["erased"], false);
}

TEST(BenchRun, TheDefaultPcShowsItsOneBoardUnderItsPort) {
    // With no ports given, the default PC has one board on COM5; "until" cuts the run short, yet
    // the end event still maps that board to its port.
    RunResult r = Simulate(json{{"until", 500}});
    EXPECT_EQ(r.events.back()["boards"], json({{"COM5", r.events.back()["board"]}}));
}

// One converter case: name becomes the test-name suffix, scenario is the JSON text given to the
// run.
struct PlugCase {
    const char* name;
    const char* scenario;
};

class PluggedConverter : public ::testing::TestWithParam<PlugCase> {};

// The converter plugged in before the first tick is the one the search takes: its name, its
// key and the port in the map are the system's own, however its serial number is spelt.
TEST_P(PluggedConverter, IsFoundAndProgrammed) {
    RunResult r = Simulate(json::parse(GetParam().scenario));
    EXPECT_EQ(DialogTexts(r), std::vector<std::string>{kSuccess});
    const auto plugs = Of(r, "plug");
    ASSERT_EQ(plugs.size(), 1u);
    EXPECT_EQ(plugs[0]["port"], "COM9");
    const auto opened = Of(r, "port");
    ASSERT_FALSE(opened.empty());
    // The first port event opens COM9 through its Windows device path, so the search chose the
    // plugged converter.
    EXPECT_EQ(opened[0]["device"], "\\\\.\\COM9");
    const json& end = r.events.back();
    EXPECT_EQ(end["boards"]["COM9"]["pages"].size(), kSamplePages);
    // Scenarios that list their own ports, as OnAnEmptyPc does, have no COM5; where the default
    // board exists it must stay unerased.
    if (end["boards"].contains("COM5")) {
        EXPECT_EQ(end["boards"]["COM5"]["erased"], false);
    }
}

// A plug at 999 still comes before the search, while the test below plugs at 1001 and is too late;
// --port matches com9 written in lower case, and serial numbers of three and twelve characters
// both work.
INSTANTIATE_TEST_SUITE_P(
    Table, PluggedConverter,
    ::testing::Values(PlugCase{"OnAnEmptyPc",
                               R"({"serial_ports": ["COM1"], "device_names": ["C:", "COM1"],
            "registry": {}, "ports": {"COM1": "free"},
            "operator": [{"at": 999, "do": "plug", "port": "COM9", "serial": "FTZZ0002"}]})"},
                      PlugCase{"BySerialBesideTheDefault", R"({"args": ["--serial", "FTZZ0002"],
            "operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "FTZZ0002"}]})"},
                      PlugCase{"ByPortBesideTheDefault", R"({"args": ["--port", "com9"],
            "operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "FTZZ0002"}]})"},
                      PlugCase{"WithAShortSerialNumber", R"({"args": ["--serial", "AB1"],
            "operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "AB1"}]})"},
                      PlugCase{"WithALongSerialNumber", R"({"args": ["--serial", "FT1234567890"],
            "operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "FT1234567890"}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BenchRun, APlugAfterTheSearchIsNotFoundByIt) {
    RunResult r = Simulate(json::parse(R"({"serial_ports": ["COM1"], "device_names": ["C:"],
        "registry": {}, "ports": {"COM1": "free"}, "until": 5000,
        "operator": [{"at": 1001, "do": "plug", "port": "COM9", "serial": "FTZZ0002"}]})"));
    EXPECT_EQ(DialogTexts(r).front(), "USB-Port der LCD-Platine nicht gefunden!");
    // The plug itself is still logged at its own time; only the search missed it.
    EXPECT_EQ(Of(r, "plug").at(0)["t"], 1001.0);
}

TEST(BenchRun, AnUnplugDuringTheRunFailsItWithThePortError) {
    RunResult r = Simulate(json::parse(R"({"until": 120000,
        "operator": [{"at": 30000, "do": "unplug", "port": "COM5"}]})"));
    EXPECT_EQ(r.end_state, "stalled");
    const auto unplugs = Of(r, "unplug");
    ASSERT_EQ(unplugs.size(), 1u);
    EXPECT_EQ(unplugs[0]["t"], 30000.0);
    const auto errors = Of(r, "port_error");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0]["port"], "COM5");
    // The error can be logged later than the unplug, but not earlier.
    EXPECT_GE(errors[0]["t"].get<double>(), 30000.0);
    EXPECT_EQ(DialogTexts(r).front(), "ComPortError:  COM5 !");
    // Programming stopped part-way: fewer pages than the sample holds reached the board.
    EXPECT_LT(r.events.back()["board"]["pages"].size(), kSamplePages);
    // The log says what happened in this order: the unplug, then the port's error.
    const auto at = [&](const json& e) { return std::find(r.events.begin(), r.events.end(), e); };
    EXPECT_LT(at(unplugs[0]), at(errors[0]));
}

TEST(BenchRun, AnUnplugOfAnotherConverterLeavesTheRunAlone) {
    RunResult r = Simulate(json::parse(R"({"ports": {"COM5": "board", "COM7": "board"},
        "operator": [{"at": 30000, "do": "unplug", "port": "COM7"}]})"));
    EXPECT_EQ(DialogTexts(r), std::vector<std::string>{kSuccess});
    EXPECT_TRUE(Of(r, "port_error").empty());
    EXPECT_EQ(r.events.back()["boards"].size(), 2u);  // gone, but still a board of the PC
}

TEST(BenchRun, EveryEventOfAPortNamesIt) {
    // The fault unplugs the board after 40 bytes were sent to it, so the log holds per-port
    // traffic and then a port error.
    RunResult r = Simulate(json::parse(R"({"until": 30000,
        "board": {"faults": [{"after_tx_bytes": 40, "kind": "unplug"}]}})"));
    std::size_t seen = 0;
    for (const json& e : r.events) {
        const std::string ev = e["ev"];
        if (ev != "test_open" && ev != "port" && ev != "line" && ev != "tx" && ev != "port_error")
            continue;
        ++seen;
        // value() yields an empty string where "port" is missing, so such an event fails here and
        // is dumped.
        EXPECT_EQ(e.value("port", ""), "COM5") << e.dump();
    }
    EXPECT_FALSE(Of(r, "port_error").empty());
    // More than 20 checked events show the loop saw real traffic and did not pass on an almost
    // empty log.
    EXPECT_GT(seen, 20u);
}

TEST(BenchRun, AUsageErrorStillShowsEveryBoard) {
    RunResult r = Simulate(json::parse(R"({"args": ["--bogus"],
        "ports": {"COM5": "board", "COM7": "board"}})"));
    // An unknown option ends with exit code 2, yet the end event and r.boards still list both
    // boards.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.events.back()["boards"].size(), 2u);
    EXPECT_EQ(r.boards.size(), 2u);
}

}  // namespace
}  // namespace bw::sim
