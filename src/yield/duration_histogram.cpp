#include "yield/duration_histogram.h"

#include <algorithm>

namespace bw {
namespace {

// Buckets 0..599: one second each; 600..899: ten seconds each up to an hour; 900: an hour or
// more. A normal run takes about two minutes, a fast one 45 s.
constexpr std::int64_t kFineSeconds = 600;
constexpr std::int64_t kCoarseSeconds = 10;
constexpr std::int64_t kTopSeconds = 3600;
constexpr std::size_t kTopBucket = kFineSeconds + (kTopSeconds - kFineSeconds) / kCoarseSeconds;

std::size_t BucketOf(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    if (seconds < kFineSeconds) return static_cast<std::size_t>(seconds);
    if (seconds < kTopSeconds)
        return static_cast<std::size_t>(kFineSeconds + (seconds - kFineSeconds) / kCoarseSeconds);
    return kTopBucket;
}

std::int64_t LowerEdgeMs(std::size_t bucket) {
    const auto b = static_cast<std::int64_t>(bucket);
    if (b < kFineSeconds) return b * 1000;
    return (kFineSeconds + (b - kFineSeconds) * kCoarseSeconds) * 1000;
}

}  // namespace

void DurationHistogram::Add(std::int64_t ms) {
    if (ms < 0) return;
    const std::size_t bucket = BucketOf(ms);
    if (bucket >= counts_.size()) counts_.resize(bucket + 1);
    ++counts_[bucket];
    ++count_;
    longest_ms_ = std::max(longest_ms_, ms);
}

std::optional<std::int64_t> DurationHistogram::MedianMs() const {
    if (count_ == 0) return std::nullopt;
    const std::uint64_t rank = (count_ - 1) / 2;  // 0-based, in sorted order
    std::uint64_t below = 0;
    for (std::size_t b = 0; b < counts_.size(); ++b) {
        below += counts_[b];
        if (below > rank) return LowerEdgeMs(b);
    }
    return LowerEdgeMs(counts_.size() - 1);
}

std::optional<std::int64_t> DurationHistogram::LongestMs() const {
    if (count_ == 0) return std::nullopt;
    return longest_ms_;
}

}  // namespace bw
