/*
 * Computes the per-page step and the bar position in float, so the figures the bar shows follow
 * single-precision rounding.
 */
#include "core/page_progress.h"

#include <cmath>

namespace bw {
namespace {
constexpr float kBarMin = 0.0f;
constexpr float kBarMax = 100.0f;
}  // namespace

float PageProgressStep(std::int32_t end_value, std::int32_t start_address,
                       std::int32_t page_bytes) {
    // With end 32768, start 0 and 256-byte pages this is 128 pages, so the step is 0.78125.
    const double pages = (static_cast<double>(end_value) - start_address) * (1.0 / page_bytes);
    return static_cast<float>(100.0 / pages);
}

float AddPageProgress(float sum, float step) {
    return sum + step;
}

int ProgressPosition(float sum) {
    if (!(sum > kBarMin)) return 0;  // NaN included
    if (sum > kBarMax) return 100;
    return static_cast<int>(std::trunc(sum));
}

}  // namespace bw
