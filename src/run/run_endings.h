#pragma once
// The endings that the stages share.

#include "run/run_context.h"

namespace bw {

// Releases the mode line (RTS) and reads its echo back: true when CTS is still on.
bool ModeLineOff(RunContext& run);
// The lamps, the progress and the port choice in use again; `text` (if any) in the information
// message.
void FinishRun(RunContext& run, const char* text = nullptr);

}  // namespace bw
