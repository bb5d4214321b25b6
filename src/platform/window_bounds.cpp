/*
 * Computes the native window's outer size from the wanted size and the screen's work area.
 */
#include "window_bounds.h"

#include <algorithm>

namespace bw {
namespace {

bool FitsIn(PixelSize size, PixelSize area) {
    return size.width <= area.width && size.height <= area.height;
}

}  // namespace

PixelSize BoundedWindowSize(PixelSize wanted, PixelSize available) {
    if (available.width <= 0 || available.height <= 0) available = kCommonScreenSize;
    available = PixelSize{std::min(available.width, kLargestWindowSize.width),
                          std::min(available.height, kLargestWindowSize.height)};
    // For example, wanted 3000 by 2000 on a 1920 by 1040 area gives 1920 by 1040, while 1900 by
    // 1000 passes unchanged on any screen.
    if (FitsIn(wanted, available) || FitsIn(wanted, kCommonScreenSize)) return wanted;
    return PixelSize{std::min(wanted.width, available.width),
                     std::min(wanted.height, available.height)};
}

}  // namespace bw
