#pragma once
// The fast run's wait for the board after the erase and after each page: instead of a fixed
// wait, it asks the board until the board says it is ready.

#include <cstdint>
#include <functional>

#include "run/run_context.h"

namespace bw {

// Reads the status at once, and again at the board's busy poll while the board is busy (bit 7
// of the first status byte clear), until `limit_ms` have passed since the call. The last
// answer stands in the command buffer for the caller to judge as the normal run does.
// `while_busy` runs after every wait. False when a drain wait failed (its message has been
// shown).
bool AwaitBoardReady(RunContext& run, int status_code, std::uint32_t limit_ms,
                     const std::function<void()>& while_busy = {});

}  // namespace bw
