#pragma once
// One character on an asynchronous serial line, sent in one line format and read in another:
// the receiver starts at the falling edge of the start bit and samples each bit in the middle
// of its own bit time, so a receiver at other settings reads a different byte, a parity bit
// that does not fit, or a low line where it expects the stop bit (a framing error). Each
// character is judged on its own, as if the line idled between characters.

#include <cstdint>

namespace bw::sim::ft232r {

enum class Parity { None, Odd, Even, Mark, Space };

struct LineFormat {
    double baud = 9600;
    int data_bits = 8;
    Parity parity = Parity::None;
    double stop_bits = 1;

    double ByteTimeMs() const;
    bool operator==(const LineFormat&) const = default;
};

// The board's UART: 9600 baud, 8 data bits, no parity, 1 stop bit.
inline constexpr LineFormat kBoardFormat{};

// Line status bits as the chip reports them (its second status byte).
constexpr std::uint8_t kLineParity = 0x04;
constexpr std::uint8_t kLineFraming = 0x08;

struct Character {
    std::uint8_t value = 0;
    std::uint8_t errors = 0;  // kLineParity, kLineFraming
};

// What a receiver at `read` makes of `value` sent at `sent`.
Character Reframe(std::uint8_t value, const LineFormat& sent, const LineFormat& read);

}  // namespace bw::sim::ft232r
