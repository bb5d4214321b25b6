#pragma once
// What `--list` answers, the same on every system and in the simulator: a heading and one line
// per converter, or one line that there is none and the exit status 1, so that a script can
// tell an empty bench from a full one.

#include <functional>
#include <string>
#include <vector>

#include "options/program_options.h"
#include "platform/platform.h"

namespace bw {

inline constexpr const char* kConverterListHeading =
    "USB-Seriell-Wandler (Seriennummer, Port, USB-Ort):";
inline constexpr const char* kNoConverterListed = "Kein USB-Seriell-Wandler gefunden.";
inline constexpr int kExitNoConverterListed = 1;

struct ConverterListing {
    std::vector<std::string> out;  // for standard output: the heading, then the converters
    std::string err;               // for standard error: that there is none
    int exit_code = 0;
};

// `lines`: what ListConverters gave.
ConverterListing AnswerConverterList(const std::vector<std::string>& lines);

// brennwerk --list on a console: the converters the search would consider (--serial and
// --port applied), from the system's discovery alone, which `add_discovery` wires (no window,
// no display, no port opened). Prints the answer; returns the exit status.
int PrintConverterList(const ProgramOptions& options,
                       const std::function<void(PlatformBackends&)>& add_discovery);

}  // namespace bw
