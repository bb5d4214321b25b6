// The program's terminal face (`brennwerk --text`) on the simulated PC: the same run and the
// same log as the window's, its lines, its exit statuses, its options' refusals, and an
// interrupt that must leave the board released.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// Keeps one text-face run: the simulation's result together with everything written to standard
// output and standard error.
struct TextRun {
    RunResult result;
    std::string out, err;
};

// Runs a scenario in the terminal face, with both streams sent to string buffers. A signal of 0
// means no interrupt; otherwise it arrives at `at_ms`. With `terminal` false, output behaves as if
// it were redirected, so each progress step is printed on a line of its own.
TextRun InTerminal(const json& scenario, int signal = 0, double at_ms = 0, bool verbose = true,
                   bool terminal = false) {
    std::ostringstream out, err;
    RunOptions options;
    options.text = true;
    options.verbose = verbose;
    options.text_terminal = terminal;
    options.text_out = &out;
    options.text_err = &err;
    options.interrupt_signal = signal;
    options.interrupt_at_ms = at_ms;
    // The buffers are read only after RunScenario returns, because the run writes to them while it
    // goes. Scenario files are resolved against the examples directory.
    TextRun run{RunScenario(scenario, BW_SOURCE_DIR "/examples", options), "", ""};
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Splits text at '\n'. A final newline does not add an empty last line, which lets `back()` be the
// verdict line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines appear in this order (others may come between them).
void ExpectInOrder(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
    // Each search starts just past the previous match, so every wanted line must come after the
    // one before it. The ASSERT leaves only this helper, not the calling test.
    auto at = got.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, got.end(), w);
        ASSERT_NE(at, got.end()) << "missing or out of order: " << w;
        ++at;
    }
}

// With only these device names, the search for the converter finds none. Tests use this to reach
// the "USB-Port nicht gefunden" ending.
const json kNoConverter = {{"device_names", {"C:", "COM1", "COM5"}}};

TEST(TextFace, AFullRunPrintsItsStagesAndLogsWhatTheWindowLogs) {
    // An empty object means a default scenario: the converter on COM5 and firmware in C:\Flash,
    // run through to success.
    const TextRun text = InTerminal(json::object());
    EXPECT_EQ(text.result.end_state, "ended");
    EXPECT_EQ(text.result.exit_code, 0);
    EXPECT_EQ(text.result.terminal_status, 0);
    EXPECT_FALSE(text.result.board_held);
    const std::vector<std::string> out = Lines(text.out);
    ExpectInOrder(out, {"Brennwerk v7.3", "Port: COM5", "Reset: ein", "P-Mode: ein", "Reset: aus",
                        "Connect", "Flash löschen", "Flash gelöscht", "Code-Flash programmieren",
                        "[##                  ]  10 %  Code-Flash programmieren",
                        "[####################] 100 %  Code-Flash programmieren",
                        "Code-Flash programmiert", "Daten-Flash programmieren",
                        "[####################] 100 %  Daten-Flash programmieren",
                        "Daten-Flash programmiert", "P-Mode: aus"});
    // Counts the code-flash progress lines. Without a terminal each 10 % step is its own line,
    // from 10 % to 100 %, which makes ten.
    const auto bars = std::count_if(out.begin(), out.end(), [](const std::string& l) {
        return l.find("%  Code-Flash programmieren") != std::string::npos;
    });
    EXPECT_EQ(bars, 10) << "one line per 10 % when standard output is no terminal";
    EXPECT_EQ(out.back(), "Information: Programmierung erfolgreich beendet!")
        << "the verdict on standard output, where `> run.log` keeps it";
    EXPECT_EQ(text.err, "");

    // The same scenario run in the window face must record exactly the same events as the text
    // face.
    const RunResult window = RunScenario(json::object(), BW_SOURCE_DIR "/examples");
    EXPECT_EQ(text.result.events, window.events) << "the trace is the same in both faces";
}

TEST(TextFace, ExitStatusAfterEachEnding) {
    struct Case {
        const char* name;
        json scenario;
        int exit_code;
        std::string err;  // its first line
    };
    // `err` holds only the start of standard error. An empty prefix matches any output, so the
    // success case also checks separately that standard error is empty.
    const std::vector<Case> table = {
        {"success", json::object(), 0, ""},
        {"no converter: the search's message, and the program ends", kNoConverter, 1,
         "Fehler: USB-Port der LCD-Platine nicht gefunden!"},
        {"no firmware file: the run's failure",
         {{"firmware", nullptr}},
         1,
         "Fehler: Datei \"Firmware.mot\" kann nicht geöffnet werden!"},
        {"a board without echo", {{"board", {{"dsr", "off"}}}}, 1, "Fehler: "},
    };
    for (const Case& c : table) {
        const TextRun run = InTerminal(c.scenario);
        EXPECT_EQ(run.result.end_state, "ended") << c.name;
        EXPECT_EQ(run.result.terminal_status, c.exit_code) << c.name;
        if (c.err.empty()) EXPECT_EQ(run.err, "") << c.name;
        // rfind from position 0 can only match at the start, so this checks for a prefix.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.name << ": " << run.err;
        EXPECT_FALSE(run.result.board_held) << c.name;
    }
}

TEST(TextFace, TheOptionAloneGivesTheSameFaceUnseen) {
    // A scenario's args ["--text"] run the terminal face as the program would: a failed
    // search ends the program instead of waiting for "suchen".
    json scenario = kNoConverter;
    // Only "args" differs from the table's no-converter case. The last line shows that without the
    // option, the window face stays "idle" after the failed search.
    scenario["args"] = {"--text"};
    const RunResult r = RunScenario(scenario, BW_SOURCE_DIR "/examples");
    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, 1);  // the program did not end itself: the process's status
    EXPECT_EQ(r.terminal_status, 1);
    EXPECT_EQ(RunScenario(kNoConverter, BW_SOURCE_DIR "/examples").end_state, "idle");
}

TEST(TextFace, AnInterruptInTheCodeFlashReleasesTheBoard) {
    struct Case {
        int signal;
        int exit_code;
        const char* said;
    };
    // SIGHUP: the terminal (an ssh session) gone; SIGQUIT: Ctrl-\\. Each ends as SIGTERM does.
    for (const Case& c : {Case{2, 130, "Strg+C"}, Case{15, 143, "SIGTERM"}, Case{1, 129, "SIGHUP"},
                          Case{3, 131, "SIGQUIT"}}) {
        SCOPED_TRACE(c.said);
        // By 40000 ms of simulated time, the code flash is being programmed. Each signal ends with
        // status 128 plus its number, for example 2 gives 130 and 15 gives 143.
        const TextRun run = InTerminal(json::object(), c.signal, 40000);  // with the lamps
        const auto& events = run.result.events;
        // It came while the code flash was being programmed, with the mode line up.
        const auto label = std::find_if(events.rbegin(), events.rend(),
                                        [](const json& e) { return e["ev"] == "label"; });
        ASSERT_NE(label, events.rend());
        EXPECT_EQ((*label)["text"], "Code-Flash programmieren");
        EXPECT_EQ(run.result.terminal_status, c.exit_code);
        EXPECT_FALSE(run.result.board_held) << "DTR and RTS must be low at the end";
        // A "close" port event must be recorded, so the port was closed after the interrupt.
        EXPECT_NE(
            std::find_if(events.begin(), events.end(),
                         [](const json& e) { return e["ev"] == "port" && e["action"] == "close"; }),
            events.end());
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("DTR und RTS sind aus"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("P-Mode: aus"), std::string::npos) << run.out;
    }
}

TEST(TextFace, TheLampsOnlyWithVerbose) {
    // With verbose off, no lamp lines are printed. The second run keeps verbose off in the options
    // but passes "-v" in "args", and the lamp lines come back.
    const TextRun quiet = InTerminal(json::object(), 0, 0, false);
    EXPECT_EQ(quiet.out.find("Reset: "), std::string::npos);
    EXPECT_EQ(quiet.out.find("P-Mode: "), std::string::npos);
    json scenario = json::object();
    scenario["args"] = {"-v"};
    const TextRun asked = InTerminal(scenario, 0, 0, false);
    EXPECT_NE(asked.out.find("Reset: ein\n"), std::string::npos) << asked.out;
}

// After each error text the line on what to do, naming what the program knows.
TEST(TextFace, AHintFollowsEachErrorText) {
    struct Case {
        const char* name;
        json scenario;
        std::string err;  // the whole of standard error
    };
    // Each `err` is the whole of standard error: the error line followed by one "Abhilfe" line
    // that names what the program found, such as the connected converter and its port or the
    // folder it searched.
    const std::vector<Case> table = {
        {"no converter", kNoConverter,
         "Fehler: USB-Port der LCD-Platine nicht gefunden!\n"
         "Abhilfe: Den USB-Seriell-Wandler anstecken und das USB-Kabel prüfen; brennwerk --list "
         "zeigt, ob er erkannt wird.\n"},
        {"--serial matching none: the converters that are there",
         {{"args", {"--serial", "NOPE"}}},
         "Fehler: USB-Port der LCD-Platine nicht gefunden!\n"
         "Abhilfe: Kein Wandler passt zu --serial NOPE; angesteckt: A6008isP an COM5.\n"},
        {"no firmware file: the folder searched",
         {{"firmware", nullptr}},
         "Fehler: Datei \"Firmware.mot\" kann nicht geöffnet werden!\n"
         "Abhilfe: Gesucht in C:\\Flash: Firmware.mot dorthin legen oder den Ordner angeben "
         "(brennwerk --text ORDNER).\n"},
    };
    for (const Case& c : table) EXPECT_EQ(InTerminal(c.scenario).err, c.err) << c.name;
}

// Ctrl-C in the middle of a bar drawn in place: the line saying so starts a line of its own.
TEST(TextFace, AnInterruptLeavesTheProgressLine) {
    // With `terminal` true, the bar is redrawn in place. Ctrl-C (signal 2) at 40000 ms must still
    // leave output ending in a newline, with status 130 in both the process and the terminal.
    const TextRun run = InTerminal(json::object(), 2, 40000, false, true);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n') << "the cursor left on the progress line";
    EXPECT_EQ(run.result.terminal_status, 130);
    EXPECT_EQ(run.result.exit_code, 130);
}

// --list in "args": the simulated PC's converters, as the program prints them, and the log
// says so; no window, no run.
TEST(ScenarioArgs, ListPrintsTheConvertersAndEnds) {
    struct Case {
        const char* name;
        json scenario;
        int code;
        std::string out, err;
        json converters;
    };
    // With --list, the converters go to standard output with a tab between fields and '-' for no
    // USB location. When none is found, or none matches --serial, one line goes to standard error
    // and the status is 1.
    const std::vector<Case> table = {
        {"the default PC's converter",
         {{"args", {"--list"}}},
         0,
         "USB-Seriell-Wandler (Seriennummer, Port, USB-Ort):\nA6008isP\tCOM5\t-\n",
         "",
         {"A6008isP\tCOM5\t-"}},
        {"none matches --serial",
         {{"args", {"--list", "--serial=NOPE"}}},
         1,
         "",
         "brennwerk: Kein USB-Seriell-Wandler gefunden.\n",
         json::array()},
        {"none there",
         {{"args", {"--list"}}, {"device_names", {"C:", "COM1"}}},
         1,
         "",
         "brennwerk: Kein USB-Seriell-Wandler gefunden.\n",
         json::array()},
    };
    for (const Case& c : table) {
        const TextRun run = InTerminal(c.scenario);
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.result.terminal_status, c.code) << c.name;
        // The log has exactly three events: the list, the exit at time 0 with its code, and the
        // end with no programmed pages.
        ASSERT_EQ(run.result.events.size(), 3u) << c.name;
        EXPECT_EQ(run.result.events[0]["ev"], "list") << c.name;
        EXPECT_EQ(run.result.events[0]["converters"], c.converters) << c.name;
        EXPECT_EQ(run.result.events[1], json({{"t", 0}, {"ev", "exit"}, {"code", c.code}}));
        EXPECT_EQ(run.result.events[2]["state"], "ended") << c.name;
        EXPECT_EQ(run.result.events[2]["board"]["pages"].size(), 0u) << c.name;
    }
}

// An option's value is shown with its control characters escaped: in the terminal, in the
// window's caption and in the log, no escape sequence gets through.
TEST(TextFace, ControlCharactersOfAnOptionAreShownEscaped) {
    // The serial number contains ESC and BEL characters. The title line shows them as \x1b and
    // \x07 text after an en dash, and neither output stream holds a raw ESC.
    const std::string serial = "A6008isP\x1b]0;owned\x07\x1b[2J";
    const TextRun text = InTerminal({{"args", {"--serial", serial}}, {"until", 1500}});
    const std::string shown = "Brennwerk v7.3 \u2013 A6008isP\\x1b]0;owned\\x07\\x1b[2J";
    EXPECT_EQ(Lines(text.out).at(0), shown);
    EXPECT_EQ((text.out + text.err).find('\x1b'), std::string::npos);
    const RunResult window =
        RunScenario({{"args", {"--serial", serial}}, {"until", 1500}}, BW_SOURCE_DIR "/examples");
    // The window face's caption event must carry the same escaped text.
    const auto caption = std::find_if(window.events.begin(), window.events.end(),
                                      [](const json& e) { return e["ev"] == "window"; });
    ASSERT_NE(caption, window.events.end());
    EXPECT_EQ((*caption)["caption"], shown);
}

TEST(ScenarioArgs, ARefusedOptionEndsBeforeTheWindow) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // in the one line on standard error
    };
    // Each refused option ends with exactly two events, an exit with code 2 and an "ended" end,
    // before any window appears. The message is one line naming the problem, and a control
    // character in an option name is escaped there too.
    const std::vector<Case> table = {
        {{"--verbos"}, "unbekannte Option \"--verbos\""},
        {{"--list", "--fast"}, "\"--fast\" passt nicht dazu"},
        {{"--serial"}, "Option \"--serial\" braucht einen Wert"},
        {{"--port", "--fast"}, "Option \"--port\" braucht einen Wert"},
        {{"--fast", "--fast"}, "Option \"--fast\" ist doppelt angegeben"},
        {{"--serial", "A", "--serial", "B"}, "Option \"--serial\" ist doppelt angegeben"},
        {{"--\x1b[2J"}, "unbekannte Option \"--\\x1b[2J\""},
    };
    for (const Case& c : table) {
        json scenario = {{"args", c.args}};
        const RunResult r = RunScenario(scenario, BW_SOURCE_DIR "/examples");
        ASSERT_EQ(r.events.size(), 2u) << c.named;
        EXPECT_EQ(r.events[0], json::parse(R"({"t": 0, "ev": "exit", "code": 2})"));
        EXPECT_EQ(r.events[1]["ev"], "end");
        EXPECT_EQ(r.events[1]["state"], "ended");
        EXPECT_EQ(r.events[1]["board"]["pages"].size(), 0u);
        EXPECT_NE(r.usage_error.find(c.named), std::string::npos) << r.usage_error;
        EXPECT_EQ(r.usage_error.find('\n'), std::string::npos);
    }
}

TEST(ScenarioArgs, WhatTheSimulatedProcessCannotBeGivenIsAnUnusableScenario) {
    // Each of these args is turned away by the scenario itself: a bare word, a path after --fast,
    // --help, --version, a number, and a string in place of an array. The error's field must start
    // with "args".
    for (const json& args : {json{"fw"}, json{"--fast", "/home/op/fw"}, json{"--help"},
                             json{"--version"}, json{1}, json("--fast")}) {
        try {
            RunScenario({{"args", args}}, BW_SOURCE_DIR "/examples");
            ADD_FAILURE() << args << " was taken";
        } catch (const ScenarioError& e) {
            EXPECT_EQ(e.field.rfind("args", 0), 0u) << e.field;
        }
    }
}

TEST(ScenarioArgs, TakenOptionsRunTheProgram) {
    // A --serial that matches the default converter, together with --fast, is accepted with no
    // usage error, and the window appears. "until" stops the run at 1500 ms.
    const RunResult r = RunScenario({{"args", {"--serial", "A6008isP", "--fast"}}, {"until", 1500}},
                                    BW_SOURCE_DIR "/examples");
    EXPECT_TRUE(r.usage_error.empty());
    EXPECT_NE(std::find_if(r.events.begin(), r.events.end(),
                           [](const json& e) { return e["ev"] == "window"; }),
              r.events.end());
}

}  // namespace
}  // namespace bw::sim
