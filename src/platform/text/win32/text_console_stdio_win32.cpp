// Standard output and standard error of a Windows console program. The bar is redrawn in
// place only on a console that takes VT sequences (brennwerk-cli.exe asks for them at its
// start); a file, a pipe, NUL (which _isatty takes for a terminal) or an older console get
// one line per 10 %.

// clang-format off
#include <windows.h>
// clang-format on

#include <iostream>

#include "platform/text/text_backend.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace bw {
namespace {

bool ConsoleTakesVtSequences() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

int StdoutColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

std::unique_ptr<TextConsole> MakeStdioTextConsole(TextConsoleSettings settings) {
    // Asked at every redraw: the console may be made narrower during the run.
    if (!settings.width) settings.width = StdoutColumns;
    return std::make_unique<TextConsole>(std::cout, std::cerr, ConsoleTakesVtSequences(),
                                         std::move(settings));
}

}  // namespace bw
