/*
 * Builds the text console on standard output and error; redrawing in place is allowed only when
 * standard output is a terminal.
 */
#include <unistd.h>

#include <iostream>

#include "platform/text/text_backend.h"

namespace bw {

std::unique_ptr<TextConsole> MakeStdioTextConsole() {
    return std::make_unique<TextConsole>(std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1);
}

}  // namespace bw
