/*
 * Asks the board for its status again and again until the ready bit is set or `limit_ms` have
 * passed, leaving the last answer in CommandBuffer.
 */
#include "bootmode/board_ready.h"

#include "bootmode/boot_commands.h"
#include "bootmode/command_transport.h"
#include "firmware/run_buffers.h"

namespace bw {
namespace {

constexpr sys::DWORD kBusyPollMs = 10;

bool BoardReady() {
    return (CommandBuffer[boot::kFlashStatusIndex] & boot::kReadyBit) != 0;
}

}  // namespace

bool AwaitBoardReady(int status_code, sys::DWORD limit_ms,
                     const std::function<void()>& while_busy) {
    const sys::DWORD start = sys::GetTickCount();
    for (;;) {
        if (!ReadStatusAtOnce(status_code)) return false;
        // A timeout also returns true, so the caller judges the last answer as it stands.
        if (BoardReady() || sys::GetTickCount() - start >= limit_ms) return true;
        sys::Sleep(kBusyPollMs);
        if (while_busy) while_busy();
    }
}

}  // namespace bw
