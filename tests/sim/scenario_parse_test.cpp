/*
 * Tests for ParseScenario and LoadScenarioFile. They check the defaults an empty scenario gets and
 * how each field's JSON form is read into Scenario, BoardConfig and operator actions. A table of
 * refused scenarios pins the field path each ScenarioError names, such as "board.faults[0].kind".
 * The bench checks cover boards looked up per port and plug and unplug actions. Every test goes
 * through Parse, which first supplies an inline firmware so that no test needs a file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/model/scenario.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// Every scenario here names its firmware, so the tests do not depend on the sample file.
json WithText(json j) {
    // Only objects get the firmware; an array or other non-object passes through unchanged, so the
    // parser itself still meets and refuses it, as the "[1, 2]" case needs.
    if (j.is_object() && !j.contains("firmware")) j["firmware"] = {{"text", "S0\r\n"}};
    return j;
}

// An empty base means relative firmware paths resolve against nothing in particular; tests that
// read a firmware file pass their own folder.
Scenario Parse(const json& j, const std::string& base = "") {
    return ParseScenario(WithText(j), base);
}

TEST(ScenarioDefaults, DescribeAPcWithOneHealthyBoard) {
    Scenario s = Parse(json::object());
    EXPECT_EQ(s.ppi, 96);
    EXPECT_EQ(s.version_kind, VersionKind::Present);
    EXPECT_EQ(s.version, (std::array<std::uint16_t, 4>{7, 3, 0, 0}));
    EXPECT_EQ(s.cwd, std::optional<std::string>("C:\\Flash"));
    ASSERT_EQ(s.serial_ports.size(), 2u);
    EXPECT_EQ(s.serial_ports[1].type, REG_SZ);
    // A REG_SZ port name is stored with its terminating zero byte, so "COM5" takes five bytes.
    EXPECT_EQ(s.serial_ports[1].data, (Bytes{'C', 'O', 'M', '5', 0}));
    ASSERT_TRUE(s.device_names);
    ASSERT_EQ(s.device_names->size(), 4u);
    // Only the start of the converter's device name is checked, via rfind at position 0, which
    // returns 0 only for a prefix match.
    EXPECT_EQ(s.device_names->back().rfind("FTDIBUS#VID_0403+PID_6001+A6008isPA", 0), 0u);
    ASSERT_EQ(s.registry.size(), 1u);
    EXPECT_EQ(s.registry[0].values[0].name, "PortName");
    ASSERT_EQ(s.ports.size(), 2u);
    EXPECT_EQ(s.board.dsr, EchoMode::Follows);
    EXPECT_EQ(s.board.cts, EchoMode::Follows);
    EXPECT_EQ(s.board.id, BoardId::First);
    EXPECT_EQ(s.board.baud_reply, Bytes{0xB0});
    EXPECT_TRUE(s.board.noise_during_sync.empty());
    EXPECT_TRUE(s.board.faults.empty());
    EXPECT_TRUE(s.operator_actions.empty());
    EXPECT_EQ(s.dialog_ms, 0);
    EXPECT_EQ(s.until, 600000);
}

TEST(ScenarioDefaults, FirmwareIsTheProjectsSampleFile) {
    EXPECT_EQ(DefaultFirmwarePath(), std::string(BW_SOURCE_DIR) + "/examples/Firmware.mot");
}

// One scenario sets every field to a non-default form, so each kind of value (null, string,
// object, hex text, map keyed by number, fractional delay) is read at least once.
TEST(ScenarioFields, ReadEveryKindOfValue) {
    Scenario s = Parse(json::parse(R"({
        "ppi": 120, "version": "1.12.0.9", "cwd": null,
        "firmware": {"text": "S1\r\n\u001a\u00ff"},
        "serial_ports": ["COM3", {"type": "REG_DWORD", "data": 7}],
        "device_names": null,
        "registry": {"Some\\Key": {"PortName": "COM3", "Other": {"type": "REG_DWORD", "data": 1}}},
        "ports": {"COM3": "held", "COM4": "broken"},
        "board": {"dsr": "on", "cts": "sticks", "id": "neither", "baud_reply": "",
                  "noise_during_sync": "FF 00", "status_replies": {"2": "81 00", "3": ""},
                  "reply_delay_ms": 2.5,
                  "faults": [{"after_tx_bytes": 0, "kind": "stall"}]},
        "operator": [{"at": 1500, "do": "pick", "entry": "COM3"}, {"at": 2000, "do": "close"}],
        "dialog_ms": 300, "until": 5000})"));
    EXPECT_EQ(s.ppi, 120);
    EXPECT_EQ(s.version, (std::array<std::uint16_t, 4>{1, 12, 0, 9}));
    EXPECT_FALSE(s.cwd);
    EXPECT_EQ(s.firmware, (Bytes{'S', '1', '\r', '\n', 0x1A, 0xFF}));
    EXPECT_EQ(s.serial_ports[1].type, REG_DWORD);
    // A REG_DWORD of 7 is stored as four bytes, lowest first: {7, 0, 0, 0}.
    EXPECT_EQ(s.serial_ports[1].data, (Bytes{7, 0, 0, 0}));
    EXPECT_FALSE(s.device_names);
    EXPECT_EQ(s.registry[0].values.size(), 2u);
    EXPECT_EQ(s.ports.size(), 2u);
    EXPECT_EQ(s.board.dsr, EchoMode::On);
    EXPECT_EQ(s.board.cts, EchoMode::Sticks);
    EXPECT_EQ(s.board.id, BoardId::Neither);
    EXPECT_TRUE(s.board.baud_reply.empty());
    // Hex text is read as space-separated byte pairs: "FF 00" gives {0xFF, 0x00}; an empty string
    // gives no bytes, as for status reply 3.
    EXPECT_EQ(s.board.noise_during_sync, (Bytes{0xFF, 0x00}));
    EXPECT_EQ(s.board.status_replies.at(2), (Bytes{0x81, 0x00}));
    EXPECT_TRUE(s.board.status_replies.at(3).empty());
    EXPECT_EQ(s.board.reply_delay_ms, 2.5);
    ASSERT_EQ(s.board.faults.size(), 1u);
    EXPECT_EQ(s.board.faults[0].kind, FaultKind::Stall);
    ASSERT_EQ(s.operator_actions.size(), 2u);
    EXPECT_EQ(s.operator_actions[0].what, OperatorDo::Pick);
    EXPECT_EQ(s.operator_actions[0].entry, "COM3");
    EXPECT_EQ(s.dialog_ms, 300);
    EXPECT_EQ(s.until, 5000);
}

TEST(ScenarioFields, VersionCanBeAbsentOrUnreadable) {
    EXPECT_EQ(Parse(json{{"version", nullptr}}).version_kind, VersionKind::Absent);
    EXPECT_EQ(Parse(json{{"version", "unreadable"}}).version_kind, VersionKind::Unreadable);
}

// A firmware path is joined to the given base folder, so "fw/x.mot" under dir reads dir/fw/x.mot;
// a null firmware leaves the optional empty.
TEST(ScenarioFields, FirmwareFileIsReadRelativeToTheScenario) {
    auto dir = std::filesystem::temp_directory_path() / "bw_sim_scenario_test";
    std::filesystem::create_directories(dir / "fw");
    std::ofstream(dir / "fw" / "x.mot", std::ios::binary) << "S2\r\n";
    Scenario s = Parse(json{{"firmware", "fw/x.mot"}}, dir.string());
    EXPECT_EQ(s.firmware, (Bytes{'S', '2', '\r', '\n'}));
    EXPECT_FALSE(Parse(json{{"firmware", nullptr}}).firmware);
    std::filesystem::remove_all(dir);
}

struct BadCase {
    const char* scenario;
    const char* field;
    // Prints the scenario text, so a failing parameter shows which JSON was refused.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.scenario; }
};

class UnusableScenario : public ::testing::TestWithParam<BadCase> {};

TEST_P(UnusableScenario, IsRefusedNamingTheField) {
    const auto& c = GetParam();
    try {
        // "/nonexistent" as the base makes any firmware path fail to resolve, so the "missing.mot"
        // case is refused at "firmware".
        Parse(json::parse(c.scenario), "/nonexistent");
        // Reached only when parsing did not throw, which is itself the failure here.
        FAIL() << "accepted: " << c.scenario;
    } catch (const ScenarioError& e) {
        EXPECT_EQ(e.field, c.field) << e.what();
        // The field must be both stored in the error and appear in its message text.
        EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
}

// Field paths join object keys with dots and array items with [index]; an empty key is written as
// "". A version part above 65535 or fewer than four parts is refused. Object keys are met in
// sorted order, so for the case clash of "a" and "A" the later key "a" is named, and likewise
// "com5" after "COM5". A 33-character serial number is refused, as is one with "#" or none at all.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableScenario,
    ::testing::Values(
        BadCase{R"([1, 2])", "scenario"}, BadCase{R"({"colour": 1})", "colour"},
        BadCase{R"({"": 1})", R"("")"}, BadCase{R"({"board": {"": 1}})", R"(board."")"},
        BadCase{R"({"ppi": "96"})", "ppi"}, BadCase{R"({"ppi": 0})", "ppi"},
        BadCase{R"({"ppi": 95.5})", "ppi"}, BadCase{R"({"version": "7.3"})", "version"},
        BadCase{R"({"version": "7.3.0.70000"})", "version"},
        BadCase{R"({"version": 7})", "version"}, BadCase{R"({"cwd": 1})", "cwd"},
        BadCase{R"({"firmware": "missing.mot"})", "firmware"},
        BadCase{R"({"firmware": 5})", "firmware"},
        BadCase{R"({"firmware": {"txt": "S1"}})", "firmware.txt"},
        BadCase{R"({"firmware": {"text": "\u0100"}})", "firmware.text"},
        BadCase{R"({"serial_ports": "COM1"})", "serial_ports"},
        BadCase{R"({"serial_ports": ["COM1", 5]})", "serial_ports[1]"},
        BadCase{R"({"serial_ports": [{"type": "REG_BINARY", "data": 1}]})", "serial_ports[0].type"},
        BadCase{R"({"serial_ports": [{"type": "REG_DWORD", "data": -1}]})", "serial_ports[0].data"},
        BadCase{R"({"device_names": ["C:", 1]})", "device_names[1]"},
        BadCase{R"({"registry": {"K": "v"}})", "registry.K"},
        BadCase{R"({"registry": {"K": {"PortName": 5}}})", "registry.K.PortName"},
        BadCase{R"({"registry": {"K": {"a": "1", "A": "2"}}})", "registry.K.a"},
        BadCase{R"({"ports": {"COM5": "usb"}})", "ports.COM5"},
        BadCase{R"({"ports": ["COM5"]})", "ports"},
        BadCase{R"({"board": {"dsr": "sticks"}})", "board.dsr"},
        BadCase{R"({"board": {"cts": true}})", "board.cts"},
        BadCase{R"({"board": {"id": "third"}})", "board.id"},
        BadCase{R"({"board": {"baud_reply": "B"}})", "board.baud_reply"},
        BadCase{R"({"board": {"noise_during_sync": "zz"}})", "board.noise_during_sync"},
        BadCase{R"({"board": {"status_replies": {"0": "80"}}})", "board.status_replies.0"},
        BadCase{R"({"board": {"status_replies": {"x": "80"}}})", "board.status_replies.x"},
        BadCase{R"({"board": {"status_replies": {"1": "8"}}})", "board.status_replies.1"},
        BadCase{R"({"board": {"reply_delay_ms": -1}})", "board.reply_delay_ms"},
        BadCase{R"({"board": {"faults": [{"after_tx_bytes": 3}]}})", "board.faults[0]"},
        BadCase{R"({"board": {"faults": [{"after_tx_bytes": 1.5, "kind": "stall"}]}})",
                "board.faults[0].after_tx_bytes"},
        BadCase{R"({"board": {"faults": [{"after_tx_bytes": 1, "kind": "smoke"}]}})",
                "board.faults[0].kind"},
        BadCase{R"({"board": {"faults": [{"after_tx_bytes": 1, "kind": "stall", "x": 1}]}})",
                "board.faults[0].x"},
        BadCase{R"({"board": {"leds": 1}})", "board.leds"},
        BadCase{R"({"operator": [{"at": 1, "do": "press"}]})", "operator[0].do"},
        BadCase{R"({"operator": [{"do": "close"}]})", "operator[0]"},
        BadCase{R"({"operator": [{"at": -5, "do": "close"}]})", "operator[0].at"},
        BadCase{R"({"operator": [{"at": 1, "do": "pick"}]})", "operator[0]"},
        BadCase{R"({"operator": [{"at": 1, "do": "pick", "entry": 3}]})", "operator[0].entry"},
        BadCase{R"({"dialog_ms": "long"})", "dialog_ms"}, BadCase{R"({"until": -1})", "until"},
        // The bench: boards behind ports, converters plugged in and taken away.
        BadCase{R"({"boards": ["COM5"]})", "boards"},
        BadCase{R"({"boards": {"COM5": {"id": "fourth"}}})", "boards.COM5.id"},
        BadCase{R"({"boards": {"COM5": {"leds": 1}}})", "boards.COM5.leds"},
        BadCase{R"({"boards": {"COM5": {}, "com5": {}}})", "boards.com5"},
        BadCase{R"({"boards": {"COM7": {}}})", "boards.COM7"},
        BadCase{R"({"ports": {"COM7": "free"}, "boards": {"COM7": {}}})", "boards.COM7"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM9"}]})", "operator[0]"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "serial": "FT1"}]})", "operator[0]"},
        BadCase{R"({"operator": [{"at": 0, "do": "unplug"}]})", "operator[0]"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": 9, "serial": "FT1"}]})",
                "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM 9", "serial": "FT1"}]})",
                "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "FT#1"}]})",
                "operator[0].serial"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": ""}]})",
                "operator[0].serial"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM9",
                                  "serial": "A123456789B123456789C123456789D12"}]})",
                "operator[0].serial"},
        BadCase{R"({"operator": [{"at": 0, "do": "suchen", "port": "COM5"}]})", "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "unplug", "port": "COM5", "serial": "FT1"}]})",
                "operator[0].serial"},
        // A plug needs a port with nothing behind it; an unplug needs a converter there, at
        // the action's time.
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "com1", "serial": "FT1"}]})",
                "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "plug", "port": "COM5", "serial": "FT1"}]})",
                "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "unplug", "port": "COM1"}]})", "operator[0].port"},
        BadCase{R"({"operator": [{"at": 0, "do": "unplug", "port": "COM9"}]})", "operator[0].port"},
        BadCase{R"({"operator": [{"at": 9, "do": "plug", "port": "COM9", "serial": "FT1"},
                                 {"at": 5, "do": "unplug", "port": "COM9"}]})",
                "operator[1].port"},
        BadCase{R"({"operator": [{"at": 1, "do": "plug", "port": "COM9", "serial": "FT1"},
                                 {"at": 2, "do": "plug", "port": "COM9", "serial": "FT2"}]})",
                "operator[1].port"},
        BadCase{R"({"operator": [{"at": 1, "do": "plug", "port": "COM9", "serial": "FT1"},
                                 {"at": 2, "do": "plug", "port": "COM10", "serial": "FT1"}]})",
                "operator[1].serial"}));

// "boards" keys match port names regardless of case, so "com7" configures COM7. A port with no
// entry in "boards", including COM9 plugged in by the operator, takes the "board" settings. An
// entry in "boards" starts from the built-in defaults, so COM7's cts stays Follows even though
// "board" sets it on.
TEST(ScenarioBench, BoardsStandBehindTheirPortsOverTheBoardDefaults) {
    Scenario s = Parse(json::parse(R"({
        "ports": {"COM5": "board", "COM7": "board"},
        "board": {"id": "neither", "cts": "on"},
        "boards": {"com7": {"id": "second", "faults": [{"after_tx_bytes": 3, "kind": "stall"}]}},
        "operator": [{"at": 0, "do": "plug", "port": "COM9", "serial": "FTZZ0002"}]})"));
    EXPECT_EQ(BoardFor(s, "COM5").id, BoardId::Neither);  // not named: "board"
    EXPECT_EQ(BoardFor(s, "COM9").id, BoardId::Neither);
    const BoardConfig& com7 = BoardFor(s, "COM7");
    EXPECT_EQ(com7.id, BoardId::Second);
    EXPECT_EQ(com7.cts, EchoMode::Follows);  // the defaults, not "board"
    ASSERT_EQ(com7.faults.size(), 1u);
    EXPECT_EQ(com7.faults[0].kind, FaultKind::Stall);
}

// Checking follows the times: the COM9 unplug at 5000 is valid because the plug at 100 came first.
// The stored list keeps the order as written, though, and the port text as given ("com9"); an
// unplug carries an empty serial.
TEST(ScenarioBench, PlugsAndUnplugsKeepTheirPortAndSerialNumber) {
    // The default board's converter is taken away and plugged in again; COM9's comes and goes
    // twice with two serial numbers. Times decide the order, not the list.
    Scenario s = Parse(json::parse(R"({"operator": [
        {"at": 7000, "do": "plug", "port": "COM9", "serial": "FTZZ0003"},
        {"at": 100, "do": "plug", "port": "COM9", "serial": "FTZZ0002"},
        {"at": 5000, "do": "unplug", "port": "com9"},
        {"at": 200, "do": "unplug", "port": "COM5"},
        {"at": 300, "do": "plug", "port": "COM5", "serial": "A6008isP"}]})"));
    ASSERT_EQ(s.operator_actions.size(), 5u);
    EXPECT_EQ(s.operator_actions[0].what, OperatorDo::Plug);
    EXPECT_EQ(s.operator_actions[0].port, "COM9");
    EXPECT_EQ(s.operator_actions[0].serial, "FTZZ0003");
    EXPECT_EQ(s.operator_actions[2].what, OperatorDo::Unplug);
    EXPECT_EQ(s.operator_actions[2].port, "com9");
    EXPECT_TRUE(s.operator_actions[2].serial.empty());
}

// A path that cannot be read and a file holding cut-off JSON both end as ScenarioError, not as a
// JSON library exception.
TEST(ScenarioFile, UnreadableOrBrokenFilesAreUnusable) {
    EXPECT_THROW(LoadScenarioFile("/nonexistent/scenario.json"), ScenarioError);
    auto path = std::filesystem::temp_directory_path() / "bw_sim_broken.json";
    std::ofstream(path) << "{\"ppi\": ";
    EXPECT_THROW(LoadScenarioFile(path.string()), ScenarioError);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace bw::sim
