// The program-wide options: what each command line sets, and the refusals (one line naming
// the option) that end the program before its window.

#include "options/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

using Action = ParsedOptions::Action;

struct Case {
    std::vector<std::string> args;
    Action action;
    ProgramOptions options;               // Run
    std::vector<std::string> positional;  // Run
    std::string refusal;                  // Refuse: a part of the line
};

ProgramOptions With(std::optional<std::string> serial, std::optional<std::string> port, bool fast,
                    bool text, bool list) {
    return ProgramOptions{std::move(serial), std::move(port), fast, text, list};
}

const ProgramOptions kNone{};

class ProgramOptionCases : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramOptionCases, Parse) {
    const Case& c = GetParam();
    const ParsedOptions got = ParseProgramOptions(c.args);
    ASSERT_EQ(got.action, c.action) << got.refusal;
    if (c.action == Action::Refuse) {
        EXPECT_NE(got.refusal.find(c.refusal), std::string::npos) << got.refusal;
        EXPECT_EQ(got.refusal.rfind("brennwerk: ", 0), 0u);
        EXPECT_EQ(got.refusal.find('\n'), std::string::npos);
        return;
    }
    if (c.action != Action::Run) return;
    EXPECT_EQ(got.options.serial, c.options.serial);
    EXPECT_EQ(got.options.port, c.options.port);
    EXPECT_EQ(got.options.fast, c.options.fast);
    EXPECT_EQ(got.options.text, c.options.text);
    EXPECT_EQ(got.options.list, c.options.list);
    EXPECT_EQ(got.positional, c.positional);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramOptionCases,
    ::testing::Values(
        Case{{}, Action::Run, kNone, {}, ""},
        Case{{"--text"}, Action::Run, With({}, {}, false, true, false), {}, ""},
        Case{{"--fast", "--list"}, Action::Run, With({}, {}, true, false, true), {}, ""},
        Case{{"--serial", "A6008isP"},
             Action::Run,
             With("A6008isP", {}, false, false, false),
             {},
             ""},
        Case{{"--port", "ttyUSB1", "--serial", "FT1", "fw"},
             Action::Run,
             With("FT1", "ttyUSB1", false, false, false),
             {"fw"},
             ""},
        Case{{"fw", "--text", "--port", "/dev/ttyUSB1"},
             Action::Run,
             With({}, "/dev/ttyUSB1", false, true, false),
             {"fw"},
             ""},
        Case{{"--", "--text"}, Action::Run, kNone, {"--text"}, ""},
        Case{{"-"}, Action::Run, kNone, {"-"}, ""},
        Case{{"--text", "--help"}, Action::ShowHelp, kNone, {}, ""},
        Case{{"--version"}, Action::ShowVersion, kNone, {}, ""},
        Case{{"--txt"}, Action::Refuse, kNone, {}, "unbekannte Option \"--txt\""},
        Case{{"--serial=A6008isP"}, Action::Refuse, kNone, {}, "unbekannte Option"},
        Case{{"-t"}, Action::Refuse, kNone, {}, "unbekannte Option \"-t\""},
        Case{{"--text", "--text"}, Action::Refuse, kNone, {}, "\"--text\" ist doppelt"},
        Case{{"--port", "a", "--port", "a"}, Action::Refuse, kNone, {}, "\"--port\" ist doppelt"},
        Case{{"--serial"}, Action::Refuse, kNone, {}, "\"--serial\" braucht einen Wert"},
        Case{{"--serial", ""}, Action::Refuse, kNone, {}, "\"--serial\" braucht einen Wert"},
        Case{{"--port", "--text"}, Action::Refuse, kNone, {}, "\"--port\" braucht einen Wert"}));

TEST(ProgramOptions, TheOptionsInForceAreReadThroughTheirNames) {
    const ProgramOptions saved = CurrentOptions();
    SetCurrentOptions(With("A6008isP", "ttyUSB1", true, true, false));
    EXPECT_EQ(RequiredConverterSerial(), "A6008isP");
    EXPECT_EQ(RequiredConverterPort(), "ttyUSB1");
    EXPECT_TRUE(FastRunAsked());
    EXPECT_TRUE(TextFaceAsked());
    EXPECT_FALSE(ConverterListAsked());
    SetCurrentOptions(saved);
}

}  // namespace
}  // namespace bw
