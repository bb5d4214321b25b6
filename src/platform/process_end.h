#pragma once
// Ending the process from inside the program: the message loop is told, and the stack unwinds.

namespace bw {

// Ends the process with `code`; never returns (ProcessHalt unwinds to the entry).
[[noreturn]] void EndProcess(int code);

}  // namespace bw
