#pragma once
#include <string>

namespace bw {

class MainWindow;

// The caption with the executable's version (and the converter the options choose), the
// version and the working directory kept with the form.
void ShowVersionCaption(MainWindow& form);

// What the program is doing, in the terms of an event log's last line: "running" (an event
// handler is executing), "idle" (waiting with the search button enabled) or "stalled".
const char* ProgramStateName();

}  // namespace bw
