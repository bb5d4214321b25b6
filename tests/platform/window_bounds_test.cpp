// How large a window the backends ask for: the computed size wherever a screen can show it,
// bounded by the screen beyond that.

#include "platform/window_bounds.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bw {
namespace {

// wanted is the computed window size, available the screen's, and asked the size expected back.
struct BoundCase {
    const char* name;
    PixelSize wanted, available, asked;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const BoundCase& c) {
    return os << c.name;
}

class WindowBound : public ::testing::TestWithParam<BoundCase> {};

// Sizes up to 1920 × 1080 pass unchanged even when larger than the screen (1914 × 557 on 800 ×
// 600). Beyond that, each side is clamped to the screen separately: 3000 × 400 on 1024 × 600 gives
// 1024 × 400. With no screen known (0 × 0), 1920 × 1080 is the bound, and a width never exceeds
// 32767.
TEST_P(WindowBound, KeepsWhatAScreenShowsAndBoundsTheRest) {
    const BoundCase& c = GetParam();
    const PixelSize asked = BoundedWindowSize(c.wanted, c.available);
    EXPECT_EQ(asked.width, c.asked.width);
    EXPECT_EQ(asked.height, c.asked.height);
}

// The main window at ppi p is 584 p / 96 by 170 p / 96 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowBound,
    ::testing::Values(
        BoundCase{"ppi_1", {6, 1}, {800, 600}, {6, 1}},
        BoundCase{"ppi_96", {584, 170}, {800, 600}, {584, 170}},
        BoundCase{"ppi_192_on_a_small_screen", {1168, 340}, {800, 600}, {1168, 340}},
        BoundCase{"ppi_315_fills_a_common_screen", {1914, 557}, {800, 600}, {1914, 557}},
        BoundCase{"ppi_600_on_a_small_screen", {3650, 1062}, {800, 600}, {800, 600}},
        BoundCase{"ppi_600_on_a_4k_screen", {3650, 1062}, {3840, 2100}, {3650, 1062}},
        BoundCase{"ppi_2000_on_a_4k_screen", {12166, 3541}, {3840, 2100}, {3840, 2100}},
        BoundCase{"ppi_100000", {608333, 177083}, {1024, 600}, {1024, 600}},
        BoundCase{"too_wide_only", {3000, 400}, {1024, 600}, {1024, 400}},
        BoundCase{"too_high_only", {1000, 1200}, {800, 600}, {800, 600}},
        BoundCase{"one_pixel_over_a_common_screen", {1921, 1080}, {1280, 1024}, {1280, 1024}},
        BoundCase{"no_screen_known", {12166, 3541}, {0, 0}, {1920, 1080}},
        BoundCase{"no_screen_known_usual_size", {584, 170}, {0, 0}, {584, 170}},
        BoundCase{
            "screen_larger_than_any_window", {100000, 30000}, {60000, 40000}, {32767, 30000}}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw
