#pragma once
// The bytes of the microcontroller's boot-mode protocol that the run sends and judges.

#include <cstdint>

namespace bw::boot {

constexpr std::uint8_t kSync = 0x00;      // sent 16 times before the baud-rate command
constexpr std::uint8_t kBaudRate = 0xB0;  // the board echoes it
constexpr std::uint8_t kClearStatus = 0x50;
constexpr std::uint8_t kIdCheck = 0xF5;
constexpr std::uint8_t kReadStatus = 0x70;  // answered with two status bytes
constexpr std::uint8_t kErase = 0xA7;
constexpr std::uint8_t kEraseConfirm = 0xD0;
constexpr std::uint8_t kPageProgram = 0x41;

// First status byte: the only value the erase and the pages accept is "ready, no error".
constexpr std::uint8_t kStatusReady = 0x80;
constexpr std::uint8_t kReadyBit = 0x80;
constexpr std::uint8_t kEraseErrorBit = 0x20;
constexpr std::uint8_t kProgramErrorBit = 0x10;

// Second status byte: bits 3 and 2 hold the ID check's state; only exactly 0x0C is accepted.
constexpr std::uint8_t kIdVerified = 0x0C;
constexpr int kIdStateShift = 2;
constexpr std::uint8_t kIdStateMask = 0x03;
constexpr std::uint8_t kIdStateNotChecked = 0x00;
constexpr std::uint8_t kIdStateMismatch = 0x01;

}  // namespace bw::boot
