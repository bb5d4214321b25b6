#pragma once
// What `--summary` answers, the same on every console (brennwerk, brennwerk-cli.exe): the run
// records of the files named, or of the bench's own record file, counted and printed as lines;
// with --html the page too. No window, no port, no converter search.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "options/program_options.h"
#include "platform/os_services.h"

namespace bw {

// Where the bench keeps its records when no file is named (the file service's StateRunLog);
// nothing when the system names no such folder.
using StateRunLogPath = std::function<StateLog()>;

// Reads, counts and answers: the summary on `out`, each damaged line (file and line number) and
// each refusal on `err`. Returns the exit status: 0, or 2 for a --since that is no date, a
// record file that cannot be read (nothing is printed then) or a page that cannot be written.
int AnswerRunSummary(const ProgramOptions& options, const StateRunLogPath& state_run_log,
                     std::ostream& out, std::ostream& err);

// The same on the process's standard output and error.
int PrintRunSummary(const ProgramOptions& options, const StateRunLogPath& state_run_log);

}  // namespace bw
