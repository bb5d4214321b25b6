// The page frames and the progress arithmetic of the programming phases.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/page_frame.h"
#include "core/page_progress.h"

namespace bw {
namespace {

// Replays the bar over `pages` pages: after each page the float step is added to the running sum
// and the sum is turned into a position, so rounding that builds up over many pages shows in the
// result.
std::vector<int> Bar(std::int32_t end_value, std::int32_t base, int pages) {
    const float step = PageProgressStep(end_value, base);
    float sum = 0;
    std::vector<int> out;
    for (int i = 0; i < pages; ++i) {
        sum = AddPageProgress(sum, step);
        out.push_back(ProgressPosition(sum));
    }
    return out;
}

// The expected step 0.78127384 matches 25600 / (65535 − 0x8000) = 25600 / 32767. The sums 0.78,
// 1.56, 2.34, 3.13, 3.91 and 4.69 give 0, 1, 2, 3, 3 and 4, so the position drops the fraction.
// 127 pages sum to 99.2, and only the 128th reaches 100.003.
TEST(PageProgress, CodeFlashFromTheUsualStart) {
    const auto bar = Bar(65535, 0x8000, 128);
    EXPECT_EQ(std::vector<int>(bar.begin(), bar.begin() + 6), (std::vector<int>{0, 1, 2, 3, 3, 4}));
    EXPECT_EQ(bar[126], 99);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_FLOAT_EQ(PageProgressStep(65535, 0x8000), 0.78127384f);
}

TEST(PageProgress, DataFlashFromTheUsualStart) {
    EXPECT_EQ(Bar(11263, 0x2400, 8), (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
}

// 0xFFFF − 0xC000 = 16383 gives a step of about 1.5626, so 63 pages sum to 98.4 and only the 64th
// reaches 100.
TEST(PageProgress, CodeFlashFromC000ReachesTheEndWithItsLastPage) {
    const auto bar = Bar(65535, 0xC000, 64);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_LT(bar[62], 100);
}

// Positions stay within 0..100: sums above 100 give 100, a negative sum gives 0, and 99.999 still
// gives 99.
TEST(PageProgress, PositionStaysOnTheBar) {
    struct Row {
        float sum;
        int position;
    };
    for (const Row& row : {Row{0.0f, 0}, Row{0.99f, 0}, Row{99.999f, 99}, Row{100.03f, 100},
                           Row{25600.0f, 100}, Row{-1.0f, 0}})
        EXPECT_EQ(ProgressPosition(row.sum), row.position) << row.sum;
}

class PageFrameTest : public ::testing::Test {
  protected:
    // Each image byte equals its index modulo 256, so any frame byte shows which image offset it
    // was copied from.
    PageFrameTest() : image(1000) {
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> image;
    // Three header bytes and 256 data bytes fill 259 of these; the zeroed rest shows whether
    // anything beyond them is written.
    std::uint8_t frame[265] = {};
};

TEST_F(PageFrameTest, CarriesCommandPageNumberAndImageBytes) {
    BuildPageFrame(frame, 0x8100, image.data(), 1000, 256);
    EXPECT_EQ(frame[0], 0x41);
    EXPECT_EQ(frame[1], 0x81);
    EXPECT_EQ(frame[2], 0x00);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(frame[3 + i], static_cast<std::uint8_t>(256 + i));
}

// Of 0x12345 only 0x23 reaches the frame, and the byte after it stays 0 even though the low
// address byte is 0x45.
TEST_F(PageFrameTest, KeepsOnlyBitsEightToFifteenOfTheAddress) {
    BuildPageFrame(frame, 0x12345, image.data(), 1000, 0);
    EXPECT_EQ(frame[1], 0x23);
    EXPECT_EQ(frame[2], 0x00);
}

// From offset 768 only 232 of the 1000 image bytes remain, so the rest of the page is 0xFF. From
// offset 1024 the whole page is 0xFF.
TEST_F(PageFrameTest, NeverReadsBeyondTheImage) {
    BuildPageFrame(frame, 0x8300, image.data(), 1000, 768);
    for (int i = 0; i < 232; ++i) ASSERT_EQ(frame[3 + i], static_cast<std::uint8_t>(768 + i));
    for (int i = 232; i < 256; ++i) ASSERT_EQ(frame[3 + i], 0xFF) << i;
    BuildPageFrame(frame, 0x8400, image.data(), 1000, 1024);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(frame[3 + i], 0xFF);
}

TEST_F(PageFrameTest, LeavesTheSpareBytesAlone) {
    frame[259] = 0x5A;
    BuildPageFrame(frame, 0x8000, image.data(), 1000, 0);
    EXPECT_EQ(frame[259], 0x5A);
}

}  // namespace
}  // namespace bw
