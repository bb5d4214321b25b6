#pragma once
// The program's own entry and its process-wide state.

namespace bw {

// The process entry of the program (main calls it once the platform is installed).
int WinMain();
// Puts every piece of process-wide state back to its value at process start (the simulator
// runs many processes in one).
void ResetProcessState();

}  // namespace bw
