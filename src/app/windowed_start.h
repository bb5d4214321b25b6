#pragma once
// The command line of a program without a console (brennwerk.exe): the answers that the Linux
// program prints come in message boxes, the converter list among them, and only a command line
// that starts the program opens the window.

#include <functional>
#include <string>
#include <vector>

#include "options/program_options.h"
#include "platform/os_services.h"

namespace bw {

// Captions of the boxes, as the program's own boxes have them.
inline constexpr const char* kErrorBoxCaption = "Fehler";
inline constexpr const char* kInformationBoxCaption = "Information";

// What the process entry gives: the system's boxes, the converter list read from the system,
// and the window program, each called at most once.
struct WindowedEntry {
    const VersionInfo* version = nullptr;
    // A box before any window exists; returns once the operator has closed it.
    std::function<void(bool error, const std::string& caption, const std::string& text)> show_box;
    // The lines of ListConverters under the options given.
    std::function<std::vector<std::string>(const ProgramOptions&)> list_converters;
    // Runs the program's window with the options given; returns the process's exit code.
    std::function<int(const ProgramOptions&)> run_window;
};

// The box's text for `--list`: a heading and one line per converter, or that there is none.
std::string ConverterListText(const std::vector<std::string>& lines);

// Acts on the arguments (UTF-8, without argument 0); returns the process's exit code.
int RunWindowedCommandLine(const std::vector<std::string>& arguments, const WindowedEntry& entry);

}  // namespace bw
