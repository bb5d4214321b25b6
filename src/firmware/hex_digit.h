#pragma once
#include <array>
#include <cstdint>

namespace bw {

namespace hex_digit_detail {
constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    return table;
}
// A table rather than comparisons: the digits of firmware data are random, and a branch on
// "digit or letter" would be mispredicted for every other character.
inline constexpr std::array<std::uint8_t, 256> kTable = MakeTable();
}  // namespace hex_digit_detail

// The value of one hexadecimal digit of a firmware file: "0"-"9" and "A"-"F" only. Any other
// byte, lower-case "a"-"f" included, counts as 0, as the boards' build tools write upper case.
constexpr int HexDigitValue(std::uint8_t c) {
    return hex_digit_detail::kTable[c];
}

}  // namespace bw
