#pragma once
// The ways a programming run ends. Every ending but an abandonment by the serial component
// closes the port and ends the process with exit code 0.

namespace bw {

// Releases the mode line (RTS) and reads its echo back: true when CTS is still on.
bool ModeLineOff();
// Enables the indicators and the port list, shows `text` (if any) in the information dialog,
// closes the port and ends the process.
[[noreturn]] void FinishRun(const char* text = nullptr);
// The end of the fatal checks: closes the port and ends the process, touching nothing else.
[[noreturn]] void EndProcess();

}  // namespace bw
