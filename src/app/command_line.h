#pragma once
// The Linux program's command line: `brennwerk [OPTIONS] [FOLDER | FOLDER/Firmware.mot]`, so
// that a desktop menu or a file manager can start it in the firmware's folder; `--version` and
// `--help` answer without a window; the program's options (options/program_options.h) are
// taken as they are given. Everything here happens before any window exists.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/program_options.h"
#include "platform/os_services.h"

namespace bw {

constexpr int kExitUsage = 2;  // a refused command line

enum class PathKind { Missing, Folder, File };

struct CommandLine {
    enum class Action { Start, ShowVersion, ShowHelp, Refuse };
    Action action = Action::Start;
    std::string folder;      // Start: the folder to start in; empty keeps the working directory
    std::string message;     // Refuse: what is wrong, one line
    ProgramOptions options;  // Start: the options given
};

// `arguments` without argument 0; `kind_of` tells what a path names.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<PathKind(const std::string&)>& kind_of);
PathKind PathKindOnDisk(const std::string& path);

std::string UsageText();
// The full file version of a version block ("7.3.0.0"); empty when it holds no record.
std::string FullVersionText(const std::vector<std::uint8_t>& block);

// Parses the process's arguments and acts on them: prints the version or the usage, refuses
// with a one-line message on standard error, or enters the folder to start in. Returns the
// exit code when the process ends here, nothing when the program is to start (its options
// then in force: CurrentOptions()).
std::optional<int> StartFromCommandLine(int argc, char** argv, VersionInfo& version,
                                        const ProcessControl& process);

}  // namespace bw
