#pragma once
#include <string>

namespace bw {

void ShowVersionCaption();

// What the program is doing, in the terms of an event log's last line: "running" (an event
// handler is executing), "idle" (waiting with the search button enabled) or "stalled".
const char* ProgramStateName();

}  // namespace bw
