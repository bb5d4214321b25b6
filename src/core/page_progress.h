#pragma once
// The progress bar's arithmetic in the programming phases, in single precision: the bar's
// figures (0, 1, 2, 3, 3, 4 ... for the code flash) depend on the rounding.

#include <cstdint>

#include "core/board_profile.h"

namespace bw {

// 100 / ((end_value - start_address) / page_bytes), worked out in double, held as float.
float PageProgressStep(std::int32_t end_value, std::int32_t start_address,
                       std::int32_t page_bytes = kLcdBoard.page_bytes);
// The sum after one more page, rounded to single precision.
float AddPageProgress(float sum, float step);
// The bar's position for a sum: truncated toward zero, within the bar's range 0..100.
int ProgressPosition(float sum);

}  // namespace bw
