// The simulated PC's services answer from the scenario.

#include "sim/sim_services.h"

#include <gtest/gtest.h>

#include <array>

namespace bw::sim {
namespace {

// Builds a scenario that sets only the firmware text, so every other field keeps ParseScenario's
// defaults. The tests below rely on those defaults: COM5 in the converter's registry key, C:\Flash
// as the working directory and version 7.3.0.0.
Scenario Defaults() {
    Scenario s = ParseScenario(nlohmann::json{{"firmware", {{"text", "S0"}}}}, "");
    return s;
}

// Turns the value's raw bytes into a string without stopping at a NUL, so a string value compares
// with its terminator included, as in "COM5" + '\0'.
std::string Text(const RegValue& v) {
    return std::string(v.data.begin(), v.data.end());
}

// The key is given in lower case, with a leading backslash and with its last part in capitals, and
// ReadKey still finds it. A different key under the same FTDIBUS branch yields an empty optional,
// which is how ReadKey reports a key that is not there.
TEST(SimRegistry, FindsKeysWhateverTheLetterCaseAndLeadingBackslash) {
    SimRegistry reg(Defaults());
    const char* key =
        "\\system\\currentcontrolset\\enum\\ftdibus\\VID_0403+PID_6001+A6008isPA\\0000\\"
        "DEVICE PARAMETERS";
    auto values = reg.ReadKey(key);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ(Text((*values)[0]), std::string("COM5") + '\0');
    EXPECT_FALSE(reg.ReadKey("System\\CurrentControlSet\\Enum\\FTDIBUS\\Other"));
}

TEST(SimRegistry, SerialPortMapKeepsOrderAndOtherTypes) {
    // Each string in "serial_ports" becomes a string value, and an object keeps its own type and
    // data. The SERIALCOMM entry under "registry" is replaced rather than merged, which is why
    // three values come back and not four.
    Scenario s = ParseScenario(nlohmann::json::parse(R"({"firmware": null,
            "serial_ports": ["COM9", {"type": "REG_DWORD", "data": 3}, "COM2"],
            "registry": {"HARDWARE\\DEVICEMAP\\SERIALCOMM": {"x": "COM7"}}})"),
                               "");
    SimRegistry reg(s);
    auto values = reg.ReadKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 3u);  // "serial_ports" owns the map
    EXPECT_EQ(Text((*values)[0]), std::string("COM9") + '\0');
    EXPECT_EQ((*values)[1].type, REG_DWORD);
    EXPECT_EQ(Text((*values)[2]), std::string("COM2") + '\0');
}

TEST(SimRegistry, AnEmptyPortListIsAnEmptyKey) {
    // An empty port list still creates the key. ReadKey therefore returns a present optional
    // holding no values, which is distinct from an absent key.
    SimRegistry reg(ParseScenario(
        nlohmann::json{{"firmware", nullptr}, {"serial_ports", nlohmann::json::array()}}, ""));
    auto values = reg.ReadKey("HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->empty());
}

struct PathCase {
    const char* cwd;
    const char* opened;
    bool found;
};

class FirmwareFile : public ::testing::TestWithParam<PathCase> {};

// Only the working directory changes between cases. The table shows that the firmware is matched
// in that directory regardless of letter case, that forward slashes are accepted and that a
// doubled backslash after the root still matches. The same name in the parent directory, or
// another name in the right one, is not found.
TEST_P(FirmwareFile, LiesInTheWorkingDirectory) {
    Scenario s = Defaults();
    s.cwd = std::string(GetParam().cwd);
    SimFiles files(s);
    EXPECT_EQ(files.OpenRead(GetParam().opened) != nullptr, GetParam().found) << GetParam().opened;
}

INSTANTIATE_TEST_SUITE_P(Table, FirmwareFile,
                         ::testing::Values(PathCase{"C:\\Flash", "C:\\Flash\\Firmware.mot", true},
                                           PathCase{"C:\\Flash", "c:\\flash\\FIRMWARE.MOT", true},
                                           PathCase{"C:\\Flash", "C:/Flash/Firmware.mot", true},
                                           PathCase{"C:\\", "C:\\\\Firmware.mot", true},
                                           PathCase{"C:\\Flash", "C:\\Firmware.mot", false},
                                           PathCase{"C:\\Flash", "C:\\Flash\\Other.mot", false}));

TEST(FirmwareFile, DeliversTheBytesAsTheyAre) {
    Scenario s = Defaults();
    // The bytes include CR, 0x1A and 0xFF, and Next returns each one unchanged as a value from 0
    // to 255. Only the end of the data gives -1, so 0xFF cannot be taken for the end.
    s.firmware = Bytes{'S', '\r', 0x1A, 0xFF};
    SimFiles files(s);
    auto src = files.OpenRead("C:\\Flash\\Firmware.mot");
    ASSERT_TRUE(src);
    EXPECT_EQ(src->Next(), 'S');
    EXPECT_EQ(src->Next(), '\r');
    EXPECT_EQ(src->Next(), 0x1A);
    EXPECT_EQ(src->Next(), 0xFF);
    EXPECT_EQ(src->Next(), -1);
    EXPECT_EQ(files.PathSeparator(), '\\');
}

TEST(FirmwareFile, WithoutWorkingDirectoryOrFileNothingIsFound) {
    Scenario no_cwd = Defaults();
    // Without a working directory nothing is found, even for a path from the root. Without
    // firmware bytes, the default path finds nothing either.
    no_cwd.cwd.reset();
    EXPECT_FALSE(SimFiles(no_cwd).OpenRead("\\Firmware.mot"));
    Scenario no_file = Defaults();
    no_file.firmware.reset();
    EXPECT_FALSE(SimFiles(no_file).OpenRead("C:\\Flash\\Firmware.mot"));
}

// The scenario's "version" field, as the program reads it.
TEST(SimVersionInfo, AnswersFromTheScenariosVersionField) {
    using State = ExecutableVersion::State;
    // Each field value is paired with the full ExecutableVersion that is expected. A null field
    // gives kNone, and text that is not four numbers gives kUnreadable; in both of these the
    // numbers are empty and the language is 0.
    const struct {
        nlohmann::json field;
        ExecutableVersion expected;
    } cases[] = {
        {"1.12.3.4", {State::kRead, {1, 12, 3, 4}, kVersionLanguageGerman}},
        {"65535.0.65535.9", {State::kRead, {65535, 0, 65535, 9}, kVersionLanguageGerman}},
        {nullptr, {State::kNone, {}, 0}},
        {"unreadable", {State::kUnreadable, {}, 0}},
    };
    for (const auto& c : cases) {
        const Scenario s =
            ParseScenario(nlohmann::json{{"version", c.field}, {"firmware", {{"text", "S0"}}}}, "");
        EXPECT_EQ(SimVersionInfo(s).Read(), c.expected) << c.field.dump();
    }
    // The scenario without a "version" field reads as 7.3.0.0.
    EXPECT_EQ(SimVersionInfo(Defaults()).Read().numbers,
              (std::array<std::uint16_t, 4>{7, 3, 0, 0}));
}

TEST(SimServices, DeviceNamesAndWorkingDirectoryMayFail) {
    Scenario s = Defaults();
    s.device_names.reset();
    s.cwd.reset();
    // Once their scenario fields are reset, Names and Current both return empty results. SimScreen
    // just reports the pixels per inch it was built with.
    EXPECT_FALSE(SimDeviceNamespace(s).Names());
    EXPECT_FALSE(SimWorkingDirectory(s).Current());
    EXPECT_EQ(SimScreen(144).PixelsPerInch(), 144);
}

}  // namespace
}  // namespace bw::sim
