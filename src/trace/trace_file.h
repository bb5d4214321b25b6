#pragma once
// The trace's file, opened as the run records' file is: never through a symbolic link, never
// waiting (a FIFO in its place is refused, not opened for a write that waits for a reader),
// a regular file only, and emptied only when it is the user's own (another user's file that
// the name points at is never cut).

#include <memory>
#include <ostream>
#include <string>

namespace bw {

// The opened file, emptied; null when refused, and `why` then says why (German, for the
// refusal's line; "" when the system gave no reason).
std::unique_ptr<std::ostream> OpenTraceFile(const std::string& path, std::string& why);

}  // namespace bw
