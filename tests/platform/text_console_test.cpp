// The terminal face's rendering: what each shown thing becomes on standard output and
// standard error, on a terminal (the bar redrawn in place) and in a pipe (a line per 10 %).

#include "platform/text/text_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bw {
namespace {

using Step = std::function<void(TextConsole&)>;

// Each helper captures its arguments by value and wraps one TextConsole call in a Step, so a case
// can list its calls as data and replay them in order on a fresh console.
Step Caption(std::string s) {
    return [s](TextConsole& c) { c.Caption(s); };
}
Step Status(std::string s) {
    return [s](TextConsole& c) { c.Status(s); };
}
Step Progress(int p) {
    return [p](TextConsole& c) { c.Progress(p); };
}
Step Lamp(std::string name, bool on) {
    return [name, on](TextConsole& c) { c.Lamp(name, on); };
}
Step Port(std::string s) {
    return [s](TextConsole& c) { c.Port(s); };
}
Step Box(DialogKind kind, std::string caption, std::string text) {
    return [=](TextConsole& c) { c.Message(kind, caption, text); };
}
Step Finish() {
    return [](TextConsole& c) { c.Finish(); };
}

// One scripted run: the calls, what standard output must hold on a terminal and in a pipe, and the
// error-stream text, which is compared the same way in both modes.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string terminal_out;
    std::string pipe_out;
    std::string err;  // the same on both
};

// The bar has 20 cells, filled as the whole part of percent × 20 / 100 (40 % gives 8, 12 % gives
// 2, 4 % gives 0). The percent is right-aligned to three columns, and two spaces separate it from
// the stage text, which makes 54 columns in all.
const std::string kBar40 = "[########            ]  40 %  Code-Flash programmieren";
const std::string kBar100 = "[####################] 100 %  Code-Flash programmieren";

// In the first two cases a repeated status, an empty status and the same port again print nothing.
// Lamps start off, so Lamp("Reset", false) first prints nothing, and a lamp prints only when its
// state flips.
std::vector<Case> Cases() {
    // On a terminal each redraw is "\r", the bar, then the erase to end of line, and a newline
    // closes it before the next text. In a pipe a line comes only when a new tenth is reached, so
    // 12 prints as 10 %, and 0, 4 or a repeated 40 print nothing. Progress(0) after 100 leaves the
    // old bar standing. A box ends the bar first, goes to the error stream unless it is
    // Information, and has its blank lines folded into one space.
    return {
        {"caption, stage texts and port as lines",
         {Caption("Brennwerk v7.3"), Port("ttyUSB0"), Status("Connect"), Status("Connect"),
          Status(""), Port("ttyUSB0")},
         "Brennwerk v7.3\nPort: ttyUSB0\nConnect\n",
         "Brennwerk v7.3\nPort: ttyUSB0\nConnect\n",
         ""},
        {"lamps only when they change, from off",
         {Lamp("Reset", false), Lamp("Reset", true), Lamp("Reset", true), Lamp("P-Mode", true),
          Lamp("Reset", false), Lamp("P-Mode", false)},
         "Reset: ein\nP-Mode: ein\nReset: aus\nP-Mode: aus\n",
         "Reset: ein\nP-Mode: ein\nReset: aus\nP-Mode: aus\n",
         ""},
        {"a bar in place on a terminal, a line per tenth in a pipe",
         {Status("Code-Flash programmieren"), Progress(0), Progress(4), Progress(12), Progress(40),
          Progress(40), Progress(100), Status("Code-Flash programmiert")},
         "Code-Flash programmieren\n"
         "\r[                    ]   4 %  Code-Flash programmieren\x1b[K"
         "\r[##                  ]  12 %  Code-Flash programmieren\x1b[K"
         "\r" +
             kBar40 + "\x1b[K" + "\r" + kBar100 + "\x1b[K\nCode-Flash programmiert\n",
         "Code-Flash programmieren\n"
         "[##                  ]  10 %  Code-Flash programmieren\n" +
             kBar40 + "\n" + kBar100 + "\nCode-Flash programmiert\n",
         ""},
        {"a new stage starts its bar afresh; the old one stays",
         {Status("Code-Flash programmieren"), Progress(100), Progress(0),
          Status("Daten-Flash programmieren"), Progress(10)},
         "Code-Flash programmieren\n\r" + kBar100 +
             "\x1b[K\nDaten-Flash programmieren\n"
             "\r[##                  ]  10 %  Daten-Flash programmieren\x1b[K",
         "Code-Flash programmieren\n" + kBar100 +
             "\nDaten-Flash programmieren\n"
             "[##                  ]  10 %  Daten-Flash programmieren\n",
         ""},
        {"a box ends the bar, goes to the error stream on one line",
         {Status("Code-Flash programmieren"), Progress(40),
          Box(DialogKind::Error, "Fehler", "ComPortError:  ttyUSB0 !\n\nDer Port ist weg."),
          Progress(0), Status("")},
         "Code-Flash programmieren\n\r" + kBar40 + "\x1b[K\n",
         "Code-Flash programmieren\n" + kBar40 + "\n",
         "Fehler: ComPortError:  ttyUSB0 ! Der Port ist weg.\n"},
        {"the verdict on the output stream (a log of the run keeps it), errors on the other",
         {Box(DialogKind::Information, "Information", "Programmierung erfolgreich beendet!"),
          Box(DialogKind::Exception, "Brennwerk", "Zugriffsverletzung."), Finish()},
         "Information: Programmierung erfolgreich beendet!\n",
         "Information: Programmierung erfolgreich beendet!\n",
         "Brennwerk: Zugriffsverletzung.\n"},
        {"the verdict ends a bar first",
         {Status("Code-Flash programmieren"), Progress(100),
          Box(DialogKind::Information, "Information", "Programmierung erfolgreich beendet!")},
         "Code-Flash programmieren\n\r" + kBar100 +
             "\x1b[K\nInformation: Programmierung erfolgreich beendet!\n",
         "Code-Flash programmieren\n" + kBar100 +
             "\nInformation: Programmierung erfolgreich beendet!\n",
         ""},
    };
}

// Each case runs twice, terminal then pipe, each time on new streams and a new console. Verbose is
// set because with default settings lamps print nothing (next test).
TEST(TextConsole, RendersEachShownThing) {
    for (const Case& c : Cases()) {
        for (bool terminal : {true, false}) {
            std::ostringstream out, err;
            TextConsoleSettings verbose;
            verbose.verbose = true;
            TextConsole console(out, err, terminal, verbose);
            for (const Step& step : c.steps) step(console);
            EXPECT_EQ(out.str(), terminal ? c.terminal_out : c.pipe_out)
                << c.name << (terminal ? " (terminal)" : " (pipe)");
            EXPECT_EQ(err.str(), c.err) << c.name;
        }
    }
}

// Pipe with default settings: no lamp change reaches the output, but the stage text still does.
TEST(TextConsole, TheLampsOnlyWhenAskedFor) {
    std::ostringstream out, err;
    TextConsole console(out, err, false);
    console.Lamp("Reset", true);
    console.Lamp("P-Mode", true);
    console.Status("Connect");
    console.Lamp("Reset", false);
    EXPECT_EQ(out.str(), "Connect\n");
}

// After each error text, as the window shows it, one line on what to do; none after the
// verdict, none where the table has nothing.
TEST(TextConsole, AHintFollowsAnErrorText) {
    std::ostringstream out, err;
    TextConsoleSettings settings;
    // The hint callback is asked with the error text. An empty answer means no "Abhilfe:" line.
    // The Information box goes to standard output, so err shows no hint after it.
    settings.hint = [](const std::string& text) {
        return text == "Keinen ComPort auf dem PC gefunden!" ? "Den Wandler anstecken." : "";
    };
    TextConsole console(out, err, false, settings);
    console.Message(DialogKind::Error, "Fehler", "Keinen ComPort auf dem PC gefunden!");
    console.Message(DialogKind::Error, "Fehler", "Etwas anderes!");
    console.Message(DialogKind::Information, "Information", "Keinen ComPort auf dem PC gefunden!");
    EXPECT_EQ(err.str(),
              "Fehler: Keinen ComPort auf dem PC gefunden!\nAbhilfe: Den Wandler anstecken.\n"
              "Fehler: Etwas anderes!\n");
}

// A bar drawn in place that is wider than the terminal wraps, and every redraw then adds a
// line. It is cut to the width less one column (some terminals wrap on the last one): the
// stage text first, then the bar; below 20 columns the progress comes as whole lines.
TEST(TextConsole, TheBarFitsTheTerminalsWidth) {
    // The 40 % redraw expected for each terminal width. A width of 0 is treated as unknown, and
    // the full bar is drawn.
    struct Case {
        int columns;
        std::string drawn;  // the 40 % redraw, between "\r" and "\x1b[K"
    };
    // The drawn line is limited to columns − 1, and "…" counts as one column. At 54 the limit is
    // 53: 30 columns of bar and gap plus 22 text characters and "…". Under 33 no text character
    // fits, so the text and its two spaces go (28 columns). Under 29 the bar loses cells: at 28 it
    // has 19 cells, and 40 % of 19 gives 7. At 20 it has 11 cells, and 40 % gives 4.
    const std::vector<Case> table = {
        {0, kBar40},
        {100, kBar40},
        {55, kBar40},
        {54, "[########            ]  40 %  Code-Flash programmier…"},
        {40, "[########            ]  40 %  Code-Fla…"},
        {33, "[########            ]  40 %  C…"},
        {32, "[########            ]  40 %"},
        {29, "[########            ]  40 %"},
        {28, "[#######            ]  40 %"},
        {20, "[####       ]  40 %"},
    };
    for (const Case& c : table) {
        std::ostringstream out, err;
        TextConsoleSettings settings;
        // The width callback reads the loop's case by reference and is asked when the bar is
        // drawn.
        settings.width = [&c] { return c.columns; };
        TextConsole console(out, err, true, settings);
        console.Status("Code-Flash programmieren");
        console.Progress(40);
        const std::string got = out.str();
        // Takes what lies between the first "\r" and the erase sequence, which is the single
        // redraw that Progress(40) produced.
        const std::size_t from = got.find('\r') + 1;
        EXPECT_EQ(got.substr(from, got.find("\x1b[K") - from), c.drawn) << c.columns;
    }
}

// The width is asked again on each Progress. After the narrowing, the in-place 5 % line is closed
// with a newline and the console falls back to whole lines per tenth. So 12 prints as 10 %, 15
// prints nothing because it is in the same tenth, and 20 prints.
TEST(TextConsole, BelowTwentyColumnsOnlyWholeLines) {
    std::ostringstream out, err;
    int columns = 80;
    TextConsoleSettings settings;
    settings.width = [&columns] { return columns; };
    TextConsole console(out, err, true, settings);
    console.Status("Flash löschen");
    console.Progress(5);
    columns = 19;  // made narrower during the run
    console.Progress(12);
    console.Progress(15);
    console.Progress(20);
    EXPECT_EQ(out.str(),
              "Flash löschen\n\r[#                   ]   5 %  Flash löschen\x1b[K\n"
              "[##                  ]  10 %  Flash löschen\n"
              "[####                ]  20 %  Flash löschen\n");
}

// Information sets only the success flag, and Error or Exception set only the failure flag. Both
// flags stay set once shown, and the box texts play no part.
TEST(TextConsole, RemembersWhetherAFailureOrTheSuccessWasShown) {
    struct Seen {
        std::vector<DialogKind> boxes;
        bool failure, success;
    };
    const std::vector<Seen> table = {
        {{}, false, false},
        {{DialogKind::Information}, false, true},
        {{DialogKind::Error}, true, false},
        {{DialogKind::Exception}, true, false},
        {{DialogKind::Error, DialogKind::Information}, true, true},
    };
    for (const Seen& s : table) {
        std::ostringstream out, err;
        TextConsole console(out, err, false);
        for (DialogKind k : s.boxes) console.Message(k, "x", "y");
        EXPECT_EQ(console.FailureShown(), s.failure);
        EXPECT_EQ(console.SuccessShown(), s.success);
    }
}

// Bell writes BEL to the error stream on a terminal and nothing in a pipe.
TEST(TextConsole, BellOnlyOnATerminal) {
    for (bool terminal : {true, false}) {
        std::ostringstream out, err;
        TextConsole console(out, err, terminal);
        console.Bell();
        EXPECT_EQ(err.str(), terminal ? "\a" : "");
    }
}

}  // namespace
}  // namespace bw
