#include "sim/ft232r/uart_frame.h"

#include <cmath>
#include <vector>

namespace bw::sim::ft232r {
namespace {

bool ParityBit(unsigned data, int bits, Parity parity) {
    int ones = 0;
    for (int i = 0; i < bits; ++i) ones += (data >> i) & 1;
    switch (parity) {
        case Parity::Odd:
            return ones % 2 == 0;
        case Parity::Even:
            return ones % 2 == 1;
        case Parity::Mark:
            return true;
        case Parity::Space:
        case Parity::None:
            return false;
    }
    return false;
}

// The levels of one frame, bit by bit: start bit, data bits (lowest first), parity bit.
// Stop bits and the idle line after them are high.
std::vector<bool> Levels(std::uint8_t value, const LineFormat& f) {
    std::vector<bool> bits = {false};
    for (int i = 0; i < f.data_bits; ++i) bits.push_back((value >> i) & 1);
    if (f.parity != Parity::None) bits.push_back(ParityBit(value, f.data_bits, f.parity));
    return bits;
}

}  // namespace

double LineFormat::ByteTimeMs() const {
    const int parity_bits = parity == Parity::None ? 0 : 1;
    return (1 + data_bits + parity_bits + stop_bits) * 1000.0 / baud;
}

Character Reframe(std::uint8_t value, const LineFormat& sent, const LineFormat& read) {
    if (sent == read) return Character{value, 0};
    const std::vector<bool> levels = Levels(value, sent);
    auto level_at = [&](int read_bit) {
        // The middle of the receiver's bit, in the sender's bits.
        const double t = (read_bit + 0.5) * sent.baud / read.baud;
        const auto index = static_cast<std::size_t>(std::floor(t));
        return index < levels.size() ? levels[index] : true;
    };
    Character c;
    int bit = 1;
    for (int i = 0; i < read.data_bits; ++i, ++bit)
        if (level_at(bit)) c.value |= static_cast<std::uint8_t>(1u << i);
    if (read.parity != Parity::None) {
        if (level_at(bit) != ParityBit(c.value, read.data_bits, read.parity))
            c.errors |= kLineParity;
        ++bit;
    }
    if (!level_at(bit)) c.errors |= kLineFraming;
    return c;
}

}  // namespace bw::sim::ft232r
