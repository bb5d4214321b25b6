#pragma once
// The window framework backend for a terminal: the window's controls become lines of a
// TextConsole, message boxes are written and answered at once, nothing needs a display.

#include <iosfwd>
#include <memory>

#include "platform/text/text_console.h"
#include "platform/window_system.h"

namespace bw {

struct TextFaceSettings {
    // Nobody at a terminal can press "suchen" or pick a port: once the shown window waits
    // for input with nothing left to do (a failed search, a run abandoned by a port error),
    // it is closed as its operator would close it.
    bool close_when_idle = true;
};

std::unique_ptr<WindowSystem> MakeTextWindowSystem(TextConsole& console,
                                                   TextFaceSettings settings = {});
// Writes each box on the console and answers it at once; with `answer` given, that one
// answers it afterwards (a simulated operator who takes his time).
std::unique_ptr<Dialogs> MakeTextDialogs(TextConsole& console,
                                         std::unique_ptr<Dialogs> answer = nullptr);
std::unique_ptr<Screen> MakeTextScreen();  // 96 pixels per inch

// Standard output and standard error; the bar is redrawn in place when standard output is
// a terminal, cut to its width (on Windows: a console that takes VT sequences).
std::unique_ptr<TextConsole> MakeStdioTextConsole(TextConsoleSettings settings = {});
// The width of the terminal on standard output now, in columns (0: none, or unknown).
int StdoutColumns();

}  // namespace bw
