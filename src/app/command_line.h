#pragma once
// The program's command line: `brennwerk [OPTIONS] [FOLDER | FOLDER/Firmware.mot]`, so that a
// desktop menu, a file manager or a drop onto the exe can start it in the firmware's folder;
// `--version` and `--help` answer without a window; the program's options
// (options/program_options.h) are taken as they are given. Everything here happens before any
// window exists. The Linux program prints its answers, the Windows one shows them in boxes.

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

// Which program's spelling the texts use: ports, paths and what the program offers differ.
// Windows has two programs: brennwerk.exe with its window, and its console twin
// brennwerk-cli.exe, which always runs the terminal face.
enum class CommandLineSystem { Linux, Windows, WindowsConsole };

std::string UsageText(CommandLineSystem system = CommandLineSystem::Linux);
// The full file version ("7.3.0.0"); empty when there is none or it cannot be read.
std::string FullVersionText(const ExecutableVersion& version);

// What the process answers when it ends at its command line.
struct CommandLineAnswer {
    enum class Kind { Information, Error };
    Kind kind = Kind::Information;
    std::string text;  // without a final line break; a refusal is one line
    int exit_code = 0;
};

// Acts on the arguments (UTF-8, without argument 0): answers with the version, the usage or a
// refusal, or enters the folder to start in, sets `options` to those given and answers
// nothing: the program is to start with them.
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& arguments,
                                                   const VersionInfo& version,
                                                   CommandLineSystem system,
                                                   ProgramOptions& options);

// The way of a program with a console: the answer printed (information on standard output, a
// refusal on standard error). Returns the exit code when the process ends here, nothing when
// the program is to start.
std::optional<int> StartFromCommandLine(int argc, char** argv, const VersionInfo& version,
                                        ProgramOptions& options);
std::optional<int> StartFromArguments(const std::vector<std::string>& arguments,
                                      const VersionInfo& version, CommandLineSystem system,
                                      ProgramOptions& options);

}  // namespace bw
