#pragma once
// The layer between the board stages and ComPort: single command bytes, the bounded wait for
// the output to drain, the board's two status bytes and the two judges of those bytes.

#include <cstdint>

namespace bw {

// Polls the output up to 97 times with 96 waits of 10 ms between; true once it has drained,
// false after the timeout message naming `code`.
bool WaitTransmitComplete(int code);
// Writes one byte, then waits for it to drain.
bool SendCommandByte(std::uint8_t value, int code);
// Sends read-status and stores the answer in CommandBuffer from byte 0 on. Byte `judged` (0 or 1)
// is cleared first, so that a missing answer fails the caller's test. False only when the
// command did not drain.
bool ReadStatus(int code, int judged);
// The fast run's sending of one byte: returns once it has left the wire (bounded as every
// write is), then asks for the drain as the normal run does, so that a stalled line is
// reported with the same code.
bool SendCommandByteWritten(std::uint8_t value, int code);
// The fast run's read status: the two answer bytes are taken as soon as they have arrived,
// at the latest after the normal run's wait for them. Byte 0 is cleared first.
bool ReadStatusAtOnce(int code);
// Report the findings of a rejected status byte, close the port and end the process.
[[noreturn]] void CheckFlashStatus(const std::uint8_t* status);
[[noreturn]] void CheckIdStatus(const std::uint8_t* status);

}  // namespace bw
