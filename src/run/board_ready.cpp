/*
 * Polls the board's status with ReadStatusAtOnce until the ready bit of byte 0 is set or the limit
 * passes. A timeout still returns true and leaves the busy status for the caller to judge.
 */
#include "run/board_ready.h"

#include "core/boot_commands.h"
#include "platform/waiting.h"
#include "run/command_transport.h"

namespace bw {
namespace {

bool BoardReady(const RunContext& run) {
    return (run.command[kFlashStatusIndex] & boot::kReadyBit) != 0;
}

}  // namespace

bool AwaitBoardReady(RunContext& run, int status_code, std::uint32_t limit_ms,
                     const std::function<void()>& while_busy) {
    const std::uint32_t start = WholeMsNow();
    for (;;) {
        if (!ReadStatusAtOnce(run, status_code)) return false;
        // Unsigned subtraction keeps the elapsed time right even across a wrap of the 32-bit
        // millisecond count.
        if (BoardReady(run) || WholeMsNow() - start >= limit_ms) return true;
        WaitMs(run.waits.busy_poll);
        if (while_busy) while_busy();
    }
}

}  // namespace bw
