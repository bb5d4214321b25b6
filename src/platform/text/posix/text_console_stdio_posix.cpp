#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "platform/text/text_backend.h"

namespace bw {

int StdoutColumns() {
    winsize size{};
    return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::unique_ptr<TextConsole> MakeStdioTextConsole(TextConsoleSettings settings) {
    // Asked at every redraw: the terminal may be made narrower during the run.
    if (!settings.width) settings.width = StdoutColumns;
    return std::make_unique<TextConsole>(std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1,
                                         std::move(settings));
}

}  // namespace bw
