/*
 * Checks the byte image that BuildAlertTone produces: a RIFF/WAVE header for 8-bit mono PCM at
 * 22050 Hz, followed by a six-sample square wave. Repeated calls must return the same buffer with
 * the same bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/alert_tone.h"

namespace bw {
namespace {

// Little-endian reads, as the RIFF format stores its numbers.
std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24;
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

TEST(AlertTone, HeaderDescribesEightBitMonoPcm) {
    const std::uint8_t* img = BuildAlertTone();
    EXPECT_EQ(0, std::memcmp(img, "RIFF", 4));
    // The RIFF size counts all bytes after its first 8, so the image is 2002 bytes: a 46-byte
    // header (an 18-byte fmt chunk whose extra-size field is 0) plus 1956 data bytes.
    EXPECT_EQ(Read32(img + 4), 1994u);
    EXPECT_EQ(0, std::memcmp(img + 8, "WAVEfmt ", 8));
    EXPECT_EQ(Read32(img + 16), 18u);
    EXPECT_EQ(Read16(img + 20), 1);
    EXPECT_EQ(Read16(img + 22), 1);
    EXPECT_EQ(Read32(img + 24), 22050u);
    EXPECT_EQ(Read32(img + 28), 22050u);
    EXPECT_EQ(Read16(img + 32), 1);
    EXPECT_EQ(Read16(img + 34), 8);
    EXPECT_EQ(Read16(img + 36), 0);
    EXPECT_EQ(0, std::memcmp(img + 38, "data", 4));
    EXPECT_EQ(Read32(img + 42), 1956u);
}

TEST(AlertTone, SamplesAreASquareWaveOfSixSamplesEndingHigh) {
    const std::uint8_t* img = BuildAlertTone();
    const std::uint8_t period[6] = {223, 223, 31, 31, 31, 223};
    // 1956 is 326 whole periods, so the last sample (index 1955, 1955 % 6 = 5) is 223, at image
    // offset 2001.
    for (std::size_t i = 0; i < 1956; ++i) ASSERT_EQ(img[46 + i], period[i % 6]) << i;
    EXPECT_EQ(img[2001], 223);
}

TEST(AlertTone, EveryCallWritesTheSameBytesInTheSameBuffer) {
    const std::uint8_t* first = BuildAlertTone();
    const std::vector<std::uint8_t> copy(first, first + kAlertToneSize);
    const std::uint8_t* second = BuildAlertTone();
    // The same pointer each time shows a single buffer, rewritten in place.
    EXPECT_EQ(first, second);
    EXPECT_EQ(0, std::memcmp(second, copy.data(), kAlertToneSize));
}

}  // namespace
}  // namespace bw
