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

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string terminal_out;
    std::string pipe_out;
    std::string err;  // the same on both
};

const std::string kBar40 = "[########            ]  40 %  Code-Flash programmieren";
const std::string kBar100 = "[####################] 100 %  Code-Flash programmieren";

std::vector<Case> Cases() {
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
        {"the success box and an unexpected error keep their captions",
         {Box(DialogKind::Information, "Information", "Programmierung erfolgreich beendet!"),
          Box(DialogKind::Exception, "Brennwerk", "Zugriffsverletzung."), Finish()},
         "",
         "",
         "Information: Programmierung erfolgreich beendet!\nBrennwerk: Zugriffsverletzung.\n"},
    };
}

TEST(TextConsole, RendersEachShownThing) {
    for (const Case& c : Cases()) {
        for (bool terminal : {true, false}) {
            std::ostringstream out, err;
            TextConsole console(out, err, terminal);
            for (const Step& step : c.steps) step(console);
            EXPECT_EQ(out.str(), terminal ? c.terminal_out : c.pipe_out)
                << c.name << (terminal ? " (terminal)" : " (pipe)");
            EXPECT_EQ(err.str(), c.err) << c.name;
        }
    }
}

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
