#pragma once
// The layer between the board stages and the port: single command bytes, the bounded wait for
// the output to drain, the board's two status bytes and the two judges of those bytes.

#include <cstdint>

#include "run/run_context.h"

namespace bw {

// Where ReadStatus leaves the two status bytes in the run's command buffer.
constexpr int kFlashStatusIndex = 0;
constexpr int kIdStatusIndex = 1;

// Polls the output up to 97 times with 96 waits of 10 ms between; true once it has drained,
// false after the timeout message naming `code`.
bool WaitTransmitComplete(RunContext& run, int code);
// Writes one byte, then waits for it to drain.
bool SendCommandByte(RunContext& run, std::uint8_t value, int code);
// Sends read-status and stores the answer in the command buffer from byte 0 on. Byte `judged`
// (0 or 1) is cleared first, so that a missing answer fails the caller's test. False only when
// the command did not drain.
bool ReadStatus(RunContext& run, int code, int judged);
// The fast run's sending of one byte: returns once it has left the wire (bounded as every
// write is), then asks for the drain as the normal run does, so that a stalled line is
// reported with the same code.
bool SendCommandByteWritten(RunContext& run, std::uint8_t value, int code);
// The fast run's read status: the two answer bytes are taken as soon as they have arrived,
// at the latest after the normal run's wait for them. Byte 0 is cleared first.
bool ReadStatusAtOnce(RunContext& run, int code);
// Report the findings of a rejected status byte; the run then ends at once.
void CheckFlashStatus(RunContext& run);
void CheckIdStatus(RunContext& run);

}  // namespace bw
