// The port search and the port choice against simulated PCs: what the operator sees, in
// order, and what the search leaves behind.

#include <gtest/gtest.h>

#include "ports/port_search.h"
#include "sim_fixture.h"
#include "window/main_form.h"

namespace bw::testing {
namespace {

// Drives the simulated PC through the port search and through the operator's own port picks, then
// checks what was left behind: dialog texts in order, the last combo box contents and selection,
// port open and close events, the enabled state of controls, tone and beep events,
// MainForm->PortName and the end state. Each test builds a JSON scenario that holds only the
// fields differing from the default PC, plus an "until" time, runs Simulate, and reads the events
// back through the fixture's helpers. The failure rows share one parameterised test; the other
// behaviours are single tests. kConverter is a converter device name written out in full.
const char* kConverter =
    "FTDIBUS#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
// The registry key under which the search reads the converter's PortName value. Its path segments
// repeat the '#'-separated parts of kConverter before the braces, so cases replace the registry
// with just this key to vary that value.
const char* kKey =
    "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A6008isPA\\0000\\Device "
    "Parameters";
// The open-failure dialog, double space after the colon included, since texts are compared
// exactly. Every row that expects it also expects kNotSuccessful right after it, so a failed open
// does not end the search silently.
const char* kPortError = "ComPortError:  COM5 !\n\nDer Port kann nicht geöffnet werden.";
// The closing dialog for searches that got past the registry but found no usable port: an empty or
// failing device query, a PortName that is not a listed serial port, or a port that would not
// open.
const char* kNotSuccessful = "PortSuche nicht erfolgreich !";

// One row of the failure table: the PC scenario, then the expected end state of the window after
// the search.
struct SearchCase {
    const char* name;
    json pc;  // scenario fields that differ from the default PC
    std::vector<std::string> dialogs;
    std::vector<std::string> combo_items;
    // -1 means no entry is selected; 1 is the index of COM5 in the two-entry list {"COM1",
    // "COM5"}.
    int combo_selected;
    bool port_open;
    bool indicators_enabled;
    bool tone;
    // Expected MainForm->PortName at the end: still "COM1" in every row that fails before a port
    // is tried, even NoSerialPort with no ports at all, and "COM5" once the search has tried COM5.
    std::string port_name_buffer;
};

// Makes gtest print only the row name for a failing parameter instead of dumping its JSON and
// vectors.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SearchCase> SearchCases() {
    // The combo list expected whenever the default PC's serial ports were enumerated; rows that
    // fail before enumeration expect an empty list.
    const std::vector<std::string> all = {"COM1", "COM5"};
    // One row a case: the PC, then what the operator sees and what the search leaves behind.
    // clang-format off
    return {
        {"NoSerialPort", {{"serial_ports", json::array()}},
         {"Keinen ComPort auf dem PC gefunden!"}, {}, -1, false, false, false, "COM1"},
        {"NoConverter", {{"device_names", {"C:", "COM1", "COM5"}}},
         {"USB-Port der LCD-Platine nicht gefunden!"}, all, -1, false, false, false, "COM1"},
        {"PrefixDiffersInCase",
         {{"device_names",
           {"C:", "ftdibus#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}"}}},
         {"USB-Port der LCD-Platine nicht gefunden!"}, all, -1, false, false, false, "COM1"},
        {"NameShorterThanPrefix", {{"device_names", {"FTDIBUS#VID_0403+PID_6001"}}},
         {"USB-Port der LCD-Platine nicht gefunden!"}, all, -1, false, false, false, "COM1"},
        {"KeyMissing", {{"registry", json::object()}},
         {"RegSchlüssel nicht gefunden !"}, all, -1, false, false, false, "COM1"},
        {"FirstConverterKeyMissing",
         {{"device_names",
           {"FTDIBUS#VID_0403+PID_6001+B0000000A#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}",
            kConverter}}},
         {"RegSchlüssel nicht gefunden !"}, all, -1, false, false, false, "COM1"},
        {"ValueMissing", {{"registry", {{kKey, {{"Other", "COM5"}}}}}},
         {"RegWert (PortName) nicht gefunden !"}, all, -1, false, false, false, "COM1"},
        {"ValueTooLong", {{"registry", {{kKey, {{"PortName", std::string(200, 'C')}}}}}},
         {"RegWert (PortName) nicht gefunden !"}, all, -1, false, false, false, "COM1"},
        {"DeviceListEmpty", {{"device_names", json::array()}},
         {kNotSuccessful}, all, -1, false, false, false, "COM1"},
        {"DeviceQueryFails", {{"device_names", nullptr}},
         {kNotSuccessful}, all, -1, false, false, false, "COM1"},
        {"PortNotRegistered", {{"registry", {{kKey, {{"PortName", "COM7"}}}}}},
         {kNotSuccessful}, all, -1, false, false, false, "COM1"},
        {"PortHeld", {{"ports", {{"COM1", "free"}, {"COM5", "held"}}}},
         {kPortError, kNotSuccessful}, all, 1, false, false, false, "COM5"},
        {"PortMissing", {{"ports", {{"COM1", "free"}}}},
         {kPortError, kNotSuccessful}, all, 1, false, false, false, "COM5"},
        {"ComponentFailsToOpen", {{"ports", {{"COM1", "free"}, {"COM5", "broken"}}}},
         {"ComPortError:  COM5 !"}, all, 1, false, true, false, "COM5"},
    };
    // clang-format on
}

// Carries a SearchCase into each test instance; it needs no setup of its own.
class SearchFailure : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFailure, ReportsAndLeavesTheWindowIdle) {
    const SearchCase& c = GetParam();
    json scenario = c.pc;
    // 5000 gives every search time to finish and show its dialogs, so end_state can be checked as
    // idle.
    scenario["until"] = 5000;
    const sim::RunResult r = Simulate(scenario);

    EXPECT_EQ(DialogTexts(r), c.dialogs);
    const auto combos = EventsOf(r, "combo");
    // When the search failed before any combo event, as in NoSerialPort, an empty list with
    // selection -1 stands in, so every row is compared the same way.
    const json last_combo =
        combos.empty() ? json{{"items", json::array()}, {"selected", -1}} : combos.back();
    EXPECT_EQ(last_combo.at("items").get<std::vector<std::string>>(), c.combo_items);
    EXPECT_EQ(last_combo.at("selected"), c.combo_selected);
    EXPECT_EQ(PortOpenAtEnd(r), c.port_open);
    // The three indicators share one expectation; ComponentFailsToOpen is the only row that leaves
    // them enabled while the port is closed.
    for (const char* control : {"ResetPanel", "ModePanel", "ProgressBar"})
        EXPECT_EQ(LastEnabled(r, control), c.indicators_enabled) << control;
    // Every row in this table expects no tone.
    EXPECT_EQ(EventsOf(r, "tone").size(), c.tone ? 1u : 0u);
    EXPECT_EQ(MainForm->PortName, c.port_name_buffer);
    // The search button must be enabled again so the operator can retry after any failure.
    EXPECT_TRUE(LastEnabled(r, "SuchenButton"));
    EXPECT_EQ(r.end_state, "idle");
    // Every error dialog comes after a beep of its own.
    EXPECT_EQ(EventsOf(r, "beep").size(), c.dialogs.size());
}

// The name generator uses the row name, so a failure reads as
// .../ReportsAndLeavesTheWindowIdle/NoConverter and the like.
INSTANTIATE_TEST_SUITE_P(Search, SearchFailure, ::testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Search, SuccessOpensTheConverterPortPlaysTheToneAndStartsTheRun) {
    const sim::RunResult r = Simulate({{"until", 3000}});
    const auto tests = EventsOf(r, "test_open");
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].at("device"), "\\\\.\\COM5");
    EXPECT_TRUE(tests[0].at("ok").get<bool>());
    const auto opened = LastWhere(r, "port", "action", "open");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->at("device"), "\\\\.\\COM5");
    const auto tones = EventsOf(r, "tone");
    ASSERT_EQ(tones.size(), 1u);
    // The tone's byte count is pinned at 2002; a change to the tone data shows up here.
    EXPECT_EQ(tones[0].at("bytes"), 2002);
    EXPECT_FALSE(LastEnabled(r, "SuchenButton"));
    EXPECT_EQ(EventsOf(r, "combo").back().at("selected"), 1);
    EXPECT_TRUE(DialogTexts(r).empty());
    EXPECT_FALSE(EventsOf(r, "line").empty()) << "the programming run has begun";
}

// COM10 is opened as \\.\COM10, while PortName keeps the bare name for display and messages.
TEST(Search, PortTenAndAboveIsReachedThroughTheDevicePrefix) {
    const sim::RunResult r = Simulate({{"until", 3000},
                                       {"serial_ports", {"COM1", "COM10"}},
                                       {"registry", {{kKey, {{"PortName", "COM10"}}}}},
                                       {"ports", {{"COM10", "board"}}}});
    const auto opened = LastWhere(r, "port", "action", "open");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->at("device"), "\\\\.\\COM10");
    EXPECT_EQ(MainForm->PortName, "COM10");
}

// A REG_DWORD-typed entry among the serial ports is dropped from the combo; the empty device list
// stops the search right after the combo is filled.
TEST(Search, NonStringPortEntriesAreSkipped) {
    const sim::RunResult r =
        Simulate({{"until", 5000},
                  {"serial_ports", {"COM1", {{"type", "REG_DWORD"}, {"data", 7}}, "COM5"}},
                  {"device_names", json::array()}});
    EXPECT_EQ(EventsOf(r, "combo").back().at("items"), json({"COM1", "COM5"}));
}

// Two identical dialogs: one from the search at start, one from the operator's press at 2000.
TEST(Search, SearchButtonRetriesAfterAFailure) {
    // The first search finds no converter; the operator plugs nothing in and retries.
    const sim::RunResult r = Simulate({{"until", 5000},
                                       {"device_names", {"C:"}},
                                       {"operator", {{{"at", 2000}, {"do", "suchen"}}}}});
    EXPECT_EQ(DialogTexts(r),
              std::vector<std::string>(2, "USB-Port der LCD-Platine nicht gefunden!"));
    EXPECT_EQ(r.end_state, "idle");
}

// COM7 is not a listed serial port, so both searches fail; the operator's COM1 opened in between
// must be closed by the second search and stay closed.
TEST(Search, ClosesAPortTheOperatorOpenedAndLeavesItClosedWhenItFails) {
    const sim::RunResult r = Simulate(
        {{"until", 5000},
         {"registry", {{kKey, {{"PortName", "COM7"}}}}},
         {"operator",
          {{{"at", 2000}, {"do", "pick"}, {"entry", "COM1"}}, {{"at", 3000}, {"do", "suchen"}}}}});
    const auto ports = EventsOf(r, "port");
    // Exactly two port events: the pick's open and the search's close; the failing search opens
    // nothing itself.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].at("action"), "open");
    EXPECT_EQ(ports[0].at("device"), "\\\\.\\COM1");
    EXPECT_EQ(ports[1].at("action"), "close");
    EXPECT_FALSE(PortOpenAtEnd(r));
    EXPECT_EQ(DialogTexts(r), std::vector<std::string>(2, kNotSuccessful));
}

// The emptied registry makes the search at start fail, so the pick at 2000 is the only open; a
// pick sends nothing and plays no tone but enables the indicators.
TEST(PortChoice, PickingAPortOpensItWithoutToneOrRun) {
    const sim::RunResult r =
        Simulate({{"until", 5000},
                  {"registry", json::object()},
                  {"operator", {{{"at", 2000}, {"do", "pick"}, {"entry", "COM5"}}}}});
    EXPECT_TRUE(PortOpenAtEnd(r));
    EXPECT_TRUE(EventsOf(r, "tone").empty());
    EXPECT_TRUE(EventsOf(r, "tx").empty());
    EXPECT_TRUE(LastEnabled(r, "ResetPanel"));
    EXPECT_TRUE(LastEnabled(r, "SuchenButton"));
    EXPECT_EQ(MainForm->PortName, "COM5");
}

TEST(PortChoice, PickingTheOpenPortAgainReopensIt) {
    const sim::RunResult r = Simulate({{"until", 5000},
                                       {"registry", json::object()},
                                       {"operator",
                                        {{{"at", 2000}, {"do", "pick"}, {"entry", "COM5"}},
                                         {{"at", 3000}, {"do", "pick"}, {"entry", "COM5"}}}}});
    std::vector<std::string> actions;
    for (const json& e : EventsOf(r, "port")) actions.push_back(e.at("action"));
    // Picking the already open port closes it and opens it again rather than doing nothing.
    EXPECT_EQ(actions, (std::vector<std::string>{"open", "close", "open"}));
}

TEST(PortChoice, PickingAHeldPortReportsItAndDisablesTheIndicators) {
    const sim::RunResult r =
        Simulate({{"until", 5000},
                  {"registry", json::object()},
                  {"ports", {{"COM1", "held"}, {"COM5", "board"}}},
                  {"operator", {{{"at", 2000}, {"do", "pick"}, {"entry", "COM1"}}}}});
    const auto dialogs = DialogTexts(r);
    // dialogs[0] comes from the search at start failing on the empty registry; dialogs[1] from the
    // pick.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1], "ComPortError:  COM1 !\n\nDer Port kann nicht geöffnet werden.");
    EXPECT_FALSE(LastEnabled(r, "ResetPanel"));
    EXPECT_FALSE(PortOpenAtEnd(r));
    // PortName takes the picked name even though the open failed.
    EXPECT_EQ(MainForm->PortName, "COM1");
}

TEST(PortErrors, LineErrorWhileIdleShowsOneDialogAndClosesThePort) {
    const sim::RunResult r =
        Simulate({{"until", 5000},
                  {"registry", json::object()},
                  {"board", {{"faults", {{{"after_tx_bytes", 0}, {"kind", "line_error"}}}}}},
                  {"operator", {{{"at", 2000}, {"do", "pick"}, {"entry", "COM5"}}}}});
    const auto dialogs = DialogTexts(r);
    // The line error yields exactly one dialog after the startup search's dialog, and the port
    // ends closed while the window stays idle.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1], "ComPortLineError:  COM5 !");
    EXPECT_FALSE(PortOpenAtEnd(r));
    EXPECT_EQ(r.end_state, "idle");
}

}  // namespace
}  // namespace bw::testing
