#pragma once
// The fast run's wait for the board after the erase and after each page: instead of a fixed
// wait, it asks the board until the board says it is ready.

#include <functional>

#include "platform/system_api.h"

namespace bw {

// Reads the status at once, and again every 10 ms while the board is busy (bit 7 of the first
// status byte clear), until `limit_ms` have passed since the call. The last answer stands in
// CommandBuffer for the caller to judge as the normal run does. `while_busy` runs after every
// wait. False when a drain wait failed (its message has been shown).
bool AwaitBoardReady(int status_code, sys::DWORD limit_ms,
                     const std::function<void()>& while_busy = {});

}  // namespace bw
