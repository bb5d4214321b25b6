#pragma once
#include <string>

namespace bw {

// The working directory recorded while the window was constructed (at most 259 characters).
extern std::string ProgramDirectory;
// The version shown in the caption ("7.3"), or empty.
extern std::string VersionText;

void ShowVersionCaption();

// What the program is doing, in the terms of an event log's last line: "running" (an event
// handler is executing), "idle" (waiting with the search button enabled) or "stalled".
const char* ProgramStateName();

}  // namespace bw
