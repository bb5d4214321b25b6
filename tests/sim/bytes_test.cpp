/*
 * Checks the hex text codec of the event log: ParseHex reads pairs of digits in either case into
 * bytes and refuses malformed text, and ToHex writes bytes back as upper-case pairs.
 */
#include "eventlog/bytes.h"

#include <gtest/gtest.h>

namespace bw::sim {
namespace {

struct HexCase {
    const char* text;
    bool ok;
    Bytes bytes;
};

class HexParsing : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexParsing, ReadsBytesOrRefuses) {
    const auto& c = GetParam();
    auto parsed = ParseHex(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(*parsed, c.bytes);
    }
}

// Spaces may sit between or around pairs but not inside one, an odd digit count is refused, and 0x
// prefixes or comma separators are not accepted; empty text gives zero bytes.
INSTANTIATE_TEST_SUITE_P(Table, HexParsing,
                         ::testing::Values(HexCase{"", true, {}},                 //
                                           HexCase{"B0", true, {0xB0}},           //
                                           HexCase{"b0", true, {0xB0}},           //
                                           HexCase{"80 0C", true, {0x80, 0x0C}},  //
                                           HexCase{"800C", true, {0x80, 0x0C}},   //
                                           HexCase{" 00 ", true, {0x00}},         //
                                           HexCase{"B", false, {}},               //
                                           HexCase{"B 0", false, {}},             //
                                           HexCase{"G0", false, {}},              //
                                           HexCase{"0x80", false, {}},            //
                                           HexCase{"80,0C", false, {}}));

TEST(Hex, WritesUpperCaseWithoutSeparators) {
    EXPECT_EQ(ToHex(Bytes{0x41, 0x80, 0x00, 0xff}), "418000FF");
    EXPECT_EQ(ToHex(Bytes{}), "");
}

}  // namespace
}  // namespace bw::sim
