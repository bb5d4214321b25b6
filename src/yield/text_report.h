#pragma once
// The summary as lines for a terminal, in German: the files read, the total, then one table per
// kind of group (per day, per firmware, per converter, per cause), a group a line with its
// name last. Everything read from a file is shown with its control characters escaped.

#include <cstdint>
#include <string>
#include <vector>

#include "yield/yield_summary.h"

namespace bw {

// What was read besides the records: the files (their paths in UTF-8) and the lines skipped.
struct ReadingFacts {
    std::vector<std::string> files;
    std::uint64_t damaged_lines = 0;
};

std::string TextReport(const YieldSummary& summary, const ReadingFacts& reading);

}  // namespace bw
