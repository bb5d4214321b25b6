/*
 * Checks that HexDigitValue gives the values of '0' to '9' and 'A' to 'F' only, and 0 for
 * lower-case hex letters, other letters, the characters just beside each range, and zero or high
 * bytes.
 */
#include "firmware/hex_digit.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct DigitCase {
    int c;
    int value;
};

TEST(HexDigitValue, UpperCaseDigitsOnly) {
    const DigitCase cases[] = {
        {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 0},  {'f', 0},  {'G', 0},
        {'S', 0}, {'/', 0}, {':', 0},  {'@', 0},  {0x00, 0}, {0xFF, 0}, {0xB0, 0},
    };
    for (const auto& [c, value] : cases) {
        EXPECT_EQ(HexDigitValue(static_cast<std::uint8_t>(c)), value) << "character " << c;
    }
}

}  // namespace
}  // namespace bw
