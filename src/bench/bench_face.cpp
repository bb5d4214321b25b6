/*
 * Texts both bench faces show: a row's title and a run's elapsed time.
 */
#include "bench/bench_face.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace bw {

std::string RowTitle(const ConverterFacts& converter) {
    // Serial number first, then location; "-" when neither is known.
    const std::optional<std::string>& name =
        converter.serial ? converter.serial : converter.location;
    return converter.port + "  " + name.value_or("-");
}

std::string ElapsedText(double ms) {
    // Negative time clamps to 0; 61999 ms gives 61 s, shown as "1:01".
    const auto seconds = static_cast<long long>(std::max(0.0, ms) / 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace bw
