#pragma once
// The options given on the command line (or, in the simulator, by a scenario's "args"). The
// process entry reads them once and hands them to what it starts: the face, the window (its
// caption and port search), each run and the bench.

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
    bool quiet = false;                 // -q, --quiet: the terminal face says the verdict alone
    std::optional<std::string> label;   // --label TEXT: the board's own identity, into its record
    // --sha256 HEX: the fingerprint Firmware.mot must have, in lower-case hex (given either case)
    std::optional<std::string> sha256;
    bool summary = false;              // --summary: count the run records, then end
    std::optional<std::string> html;   // --html FILE: with --summary, the page into FILE
    std::optional<std::string> since;  // --since DATE: with --summary, runs from DATE on
    // --summary: the record files named (the positional arguments).
    std::vector<std::string> record_files;

    // --all or --watch: every converter programmed by a run of its own.
    bool Bench() const { return all || watch; }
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
// beside --list or --summary (which takes only --html and --since, which need it) are refused;
// "--" ends the options. The whole line is judged before --help or --version is answered: a
// refusal anywhere on it wins.
ParsedOptions ParseProgramOptions(const std::vector<std::string>& arguments);

}  // namespace bw
