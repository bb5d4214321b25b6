#pragma once
// The program's own entry.

namespace bw {

// The process entry of the program (main calls it once the platform is installed): runs the
// window until the process ends; returns the process's exit code.
int WinMain();

}  // namespace bw
