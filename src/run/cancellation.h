#pragma once
// The line a cancelled run's record ends with: how the run was cancelled.

#include <string>

namespace bw {

// "Abgebrochen: Signal SIGINT" for a run halted by a signal (its exit code 128 + n),
// "Abgebrochen: Fenster geschlossen" for one whose window was closed.
std::string CancellationBySignal(int exit_code);
std::string CancellationByClose();
// As the application's halt says now.
std::string CancellationOfHalt();

}  // namespace bw
