#pragma once
// The program-wide options given on the command line (or, in the simulator, by a scenario's
// "args"). They are read once, before the window is constructed, and hold for the whole
// process: the port search, the programming run and the choice of face read them here.

#include <optional>
#include <string>
#include <vector>

namespace bw {

struct ProgramOptions {
    std::optional<std::string> serial;  // --serial S: only the converter with this USB serial
    std::optional<std::string> port;    // --port P: only the converter whose port is P
    bool fast = false;                  // --fast: ask the board instead of waiting
    bool text = false;                  // --text: the terminal face instead of the window
    bool list = false;                  // --list: list the converters and end
    std::optional<std::string> log;     // --log FILE: a record of each run appended to FILE
    bool all = false;                   // --all: every converter found, side by side
    bool watch = false;                 // --watch: as --all, and those plugged in later
    bool verbose = false;               // -v, --verbose: the terminal face shows the lamps too
};

// What a command line asks for.
struct ParsedOptions {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    ProgramOptions options;
    std::vector<std::string> positional;  // everything that is not an option, in order
    std::string refusal;                  // Refuse: one line naming the offending option
};

// Reads the arguments (without argument 0). A value follows its option as the next argument
// or after "=" ("--serial=S"). An unknown option, an option given twice, an option without
// its value, a value given to an option that takes none and an option that means nothing
// beside --list are refused; "--" ends the options.
ParsedOptions ParseProgramOptions(const std::vector<std::string>& arguments);

// The options in force in this process (all off until set).
const ProgramOptions& CurrentOptions();
void SetCurrentOptions(const ProgramOptions& options);

// Named readers for the parts of the program that act on one option each.
inline const std::optional<std::string>& RequiredConverterSerial() {
    return CurrentOptions().serial;
}
inline const std::optional<std::string>& RequiredConverterPort() {
    return CurrentOptions().port;
}
inline bool FastRunAsked() {
    return CurrentOptions().fast;
}
inline bool TextFaceAsked() {
    return CurrentOptions().text;
}
inline bool ConverterListAsked() {
    return CurrentOptions().list;
}
inline const std::optional<std::string>& LogFile() {
    return CurrentOptions().log;
}
inline bool AllConverters() {
    return CurrentOptions().all;
}
inline bool Watch() {
    return CurrentOptions().watch;
}
// --all or --watch: every converter programmed by a run of its own.
inline bool BenchAsked() {
    return CurrentOptions().all || CurrentOptions().watch;
}
inline bool Verbose() {
    return CurrentOptions().verbose;
}

}  // namespace bw
