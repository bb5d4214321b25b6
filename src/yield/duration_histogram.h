#pragma once
// The durations of a group's runs as counts per second, so that a million runs take no more
// memory than a few: the median is exact to the second below ten minutes (to ten seconds up to
// an hour; above, only "an hour or more"), the longest duration exact to the millisecond.

#include <cstdint>
#include <optional>
#include <vector>

namespace bw {

class DurationHistogram {
  public:
    void Add(std::int64_t ms);  // a negative duration is not counted
    std::uint64_t Count() const { return count_; }
    // The median (of an even count the lower of the two middle ones), as the lower edge of
    // its bucket; nothing without durations.
    std::optional<std::int64_t> MedianMs() const;
    std::optional<std::int64_t> LongestMs() const;

  private:
    std::vector<std::uint64_t> counts_;  // per bucket; grows to the highest bucket used
    std::uint64_t count_ = 0;
    std::int64_t longest_ms_ = 0;
};

}  // namespace bw
