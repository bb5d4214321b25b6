/*
 * Caches one device-tree reading behind a mutex, so that calls within kFreshMs of it share the
 * same answer.
 */
#include "platform/linux/linux_tree_readings.h"

namespace bw {

TtyTreeReadings::TtyTreeReadings(Read read, const Clock& clock)
    : read_(std::move(read)), clock_(clock) {}

std::optional<std::vector<SerialTty>> TtyTreeReadings::Current() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const double now = clock_.Now();
    // An empty last_ also covers a failed read, so the next call reads the tree again.
    if (!last_ || now - taken_ >= kFreshMs) {
        last_ = read_();
        taken_ = now;
    }
    return last_;
}

std::shared_ptr<TtyTreeReadings> SystemTtyTreeReadings() {
    static const std::unique_ptr<Clock> clock = MakeRealClock();
    static const auto readings = std::make_shared<TtyTreeReadings>(DiscoverSerialTtys, *clock);
    return readings;
}

}  // namespace bw
