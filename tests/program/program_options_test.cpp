// The program-wide options: what each command line sets, and the refusals (one line naming
// the option) that end the program before its window.

#include "options/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/port_filter.h"

namespace bw {
namespace {

using Action = ParsedOptions::Action;

// One command line and what parsing must yield: options and positional are compared only for Run
// rows, refusal only for Refuse rows, and ShowHelp and ShowVersion rows check the action alone, so
// their other fields are fillers.
struct Case {
    std::vector<std::string> args;
    Action action;
    ProgramOptions options;               // Run
    std::vector<std::string> positional;  // Run
    std::string refusal;                  // Refuse: a part of the line
};

// Builds expected options for serial, port, fast, text and list, in that argument order (fast
// before text); every other field keeps the ProgramOptions default, so a With row also asserts
// that log, all, watch and verbose stay unset.
ProgramOptions With(std::optional<std::string> serial, std::optional<std::string> port, bool fast,
                    bool text, bool list) {
    ProgramOptions o;
    o.serial = std::move(serial);
    o.port = std::move(port);
    o.fast = fast;
    o.text = text;
    o.list = list;
    return o;
}

// The options that are parsed now and acted on elsewhere.
ProgramOptions Later(std::optional<std::string> log, bool all, bool watch, bool verbose) {
    // Starts from defaults, so a Later row also asserts that serial and port are unset and fast,
    // text and list are false.
    ProgramOptions o;
    o.log = std::move(log);
    o.all = all;
    o.watch = watch;
    o.verbose = verbose;
    return o;
}

// Expected options for rows that set nothing, and filler for rows whose options are never
// compared.
const ProgramOptions kNone{};

class ProgramOptionCases : public ::testing::TestWithParam<Case> {};

// Parses one row's arguments and compares the outcome.
TEST_P(ProgramOptionCases, Parse) {
    const Case& c = GetParam();
    const ParsedOptions got = ParseProgramOptions(c.args);
    // Stops the row on a wrong action; streaming the refusal shows why a row meant to run was
    // refused.
    ASSERT_EQ(got.action, c.action) << got.refusal;
    if (c.action == Action::Refuse) {
        // The refusal only has to contain the row's fragment, such as unbekannte Option "--txt"
        // inside the full line.
        EXPECT_NE(got.refusal.find(c.refusal), std::string::npos) << got.refusal;
        // rfind with start position 0 can only match at the front, so this is a starts-with check
        // for the "brennwerk: " prefix.
        EXPECT_EQ(got.refusal.rfind("brennwerk: ", 0), 0u);
        // A refusal must be a single line with no newline anywhere, since it is printed before the
        // window and ends the program.
        EXPECT_EQ(got.refusal.find('\n'), std::string::npos);
        return;
    }
    // ShowHelp and ShowVersion rows have nothing beyond the action to compare.
    if (c.action != Action::Run) return;
    // Compared field by field so a failure names the option that differs.
    EXPECT_EQ(got.options.serial, c.options.serial);
    EXPECT_EQ(got.options.port, c.options.port);
    EXPECT_EQ(got.options.fast, c.options.fast);
    EXPECT_EQ(got.options.text, c.options.text);
    EXPECT_EQ(got.options.list, c.options.list);
    EXPECT_EQ(got.options.log, c.options.log);
    EXPECT_EQ(got.options.all, c.options.all);
    EXPECT_EQ(got.options.watch, c.options.watch);
    EXPECT_EQ(got.options.verbose, c.options.verbose);
    // Positional words: "fw" may stand before or after options, "--" makes every later word
    // positional, and a lone "-" is positional too.
    EXPECT_EQ(got.positional, c.positional);
}

// Rows pin these rules. A value follows the option or comes after its first "=", so "--port=a=b"
// gives "a=b". An empty value, a missing value, or an option word in the value's place is refused
// instead of being taken as the value. -v and --verbose count as one option, so giving both is a
// duplicate. Switches refuse "=value", and "-vv" is not split into two flags. --help and -V answer
// only after the whole line passes. Labels of 65 characters or with control bytes are refused, and
// -q with -v conflicts.
INSTANTIATE_TEST_SUITE_P(Table, ProgramOptionCases,
                         ::testing::Values(Case{{}, Action::Run, kNone, {}, ""},
                                           Case{{"--text"},
                                                Action::Run,
                                                With({}, {}, false, true, false),
                                                {},
                                                ""},
                                           Case{{"--fast", "--text"},
                                                Action::Run,
                                                With({}, {}, true, true, false),
                                                {},
                                                ""},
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
                                           Case{{"--", "--text"},
                                                Action::Run,
                                                kNone,
                                                {"--text"},
                                                ""},
                                           Case{{"-"}, Action::Run, kNone, {"-"}, ""},
                                           Case{{"--text", "--help"},
                                                Action::ShowHelp,
                                                kNone,
                                                {},
                                                ""},
                                           Case{{"--version"}, Action::ShowVersion, kNone, {}, ""},
                                           Case{{"--txt"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "unbekannte Option \"--txt\""},
                                           // As people type them: the value after "=", -V, -v.
                                           Case{{"--serial=A6008isP", "--port=ttyUSB1"},
                                                Action::Run,
                                                With("A6008isP", "ttyUSB1", false, false, false),
                                                {},
                                                ""},
                                           Case{{"--port=a=b"},
                                                Action::Run,
                                                With({}, "a=b", false, false, false),
                                                {},
                                                ""},
                                           Case{{"-V"}, Action::ShowVersion, kNone, {}, ""},
                                           Case{{"--log", "runs.jsonl", "--all", "-v"},
                                                Action::Run,
                                                Later("runs.jsonl", true, false, true),
                                                {},
                                                ""},
                                           Case{{"--log=/tmp/r.jsonl", "--watch", "--verbose"},
                                                Action::Run,
                                                Later("/tmp/r.jsonl", false, true, true),
                                                {},
                                                ""},
                                           Case{{"--serial="},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--serial\" braucht einen Wert"},
                                           Case{{"--log"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--log\" braucht einen Wert"},
                                           Case{{"--log", "--all"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--log\" braucht einen Wert"},
                                           Case{{"--log=a", "--log", "b"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--log\" ist doppelt"},
                                           Case{{"-v", "--verbose"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--verbose\" ist doppelt"},
                                           Case{{"--watch", "--watch"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--watch\" ist doppelt"},
                                           Case{{"--fast=1"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--fast\" nimmt keinen Wert"},
                                           Case{{"--seriell=A"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "unbekannte Option \"--seriell\""},
                                           Case{
                                               {"-vv"},
                                               Action::Refuse,
                                               kNone,
                                               {},
                                               "unbekannte Option \"-vv\""},
                                           // --list names the converters and ends; what would run
                                           // or show something is refused.
                                           Case{{"--list", "--serial=A6008isP", "-v"},
                                                Action::Run,
                                                [] {
                                                    // Built in a lambda because With has no verbose
                                                    // parameter: --list keeps --serial and -v, while
                                                    // --fast, --text, --all, --watch and --log are each
                                                    // refused alongside it.
                                                    ProgramOptions o =
                                                        With("A6008isP", {}, false, false, true);
                                                    o.verbose = true;
                                                    return o;
                                                }(),
                                                {},
                                                ""},
                                           Case{{"--list", "--fast"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--fast\" passt nicht dazu"},
                                           Case{{"--text", "--list"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--text\" passt nicht dazu"},
                                           Case{{"--list", "--all"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--all\" passt nicht dazu"},
                                           Case{{"--watch", "--list"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--watch\" passt nicht dazu"},
                                           Case{{"--list", "--log=x"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--log\" passt nicht dazu"},
                                           Case{{"-t"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "unbekannte Option \"-t\""},
                                           Case{{"--text", "--text"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--text\" ist doppelt"},
                                           Case{{"--port", "a", "--port", "a"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--port\" ist doppelt"},
                                           Case{{"--serial"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--serial\" braucht einen Wert"},
                                           Case{{"--serial", ""},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--serial\" braucht einen Wert"},
                                           Case{{"--port", "--text"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--port\" braucht einen Wert"},
                                           // The whole line is judged before --help answers.
                                           Case{{"--help", "--bogus"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "unbekannte Option \"--bogus\""},
                                           Case{{"-V", "--text", "--text"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "\"--text\" ist doppelt"},
                                           Case{{"--label", "x\x1b[2J"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "--label braucht 1 bis 64"},
                                           Case{{"--label", std::string(65, 'x')},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "--label braucht 1 bis 64"},
                                           Case{{"--label",
                                                 "\xc2\x9b"
                                                 "31m"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "--label braucht 1 bis 64"},
                                           Case{{"-q", "-v"},
                                                Action::Refuse,
                                                kNone,
                                                {},
                                                "passen nicht zusammen"}));

// A label of up to 64 printable characters, umlauts included, and quiet go through.
TEST(ProgramOptions, LabelAndQuiet) {
    // "Platine Ä-" is 10 characters plus 54 sevens, 64 in all, which is the upper limit; Ä takes
    // two bytes in UTF-8, so the line also shows the limit counts characters, not bytes. -q goes
    // with --all, unlike with -v.
    const ParsedOptions parsed =
        ParseProgramOptions({"--label", "Platine Ä-" + std::string(54, '7'), "-q", "--all"});
    ASSERT_EQ(parsed.action, Action::Run) << parsed.refusal;
    // The label is stored exactly as given, umlaut included.
    EXPECT_EQ(parsed.options.label, "Platine Ä-" + std::string(54, '7'));
    EXPECT_TRUE(parsed.options.quiet);
}

// What the program starts from its options: a bench with --all or --watch, and the search's
// filter from --serial and --port (empty where they are not given).
TEST(ProgramOptions, TheBenchAndTheFilterFollowTheOptions) {
    // Serial and port with fast and text, but neither all nor watch, so this is no bench.
    const ProgramOptions chosen = With("A6008isP", "ttyUSB1", true, true, false);
    EXPECT_FALSE(chosen.Bench());
    // FilterOf copies --serial and --port into the search's filter unchanged.
    EXPECT_EQ(FilterOf(chosen).serial, "A6008isP");
    EXPECT_EQ(FilterOf(chosen).port, "ttyUSB1");
    // With no options set, the filter reports Empty.
    EXPECT_TRUE(FilterOf(ProgramOptions{}).Empty());
    // Either of --all or --watch alone, or both together, makes Bench true.
    for (const auto& [all, watch] : {std::pair{true, false}, {false, true}, {true, true}}) {
        ProgramOptions bench;
        bench.all = all;
        bench.watch = watch;
        EXPECT_TRUE(bench.Bench());
    }
}

}  // namespace
}  // namespace bw
