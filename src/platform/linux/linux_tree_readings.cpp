#include "platform/linux/linux_tree_readings.h"

#include <chrono>

namespace bw {

TtyTreeReadings::TtyTreeReadings(Read read, Now now)
    : read_(std::move(read)), now_(std::move(now)) {}

std::optional<std::vector<SerialTty>> TtyTreeReadings::Current() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const double now = now_();
    if (!last_ || now - taken_ >= kFreshMs) {
        last_ = read_();
        taken_ = now;
    }
    return last_;
}

std::shared_ptr<TtyTreeReadings> SystemTtyTreeReadings() {
    static const auto readings = std::make_shared<TtyTreeReadings>(DiscoverSerialTtys, [] {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    });
    return readings;
}

}  // namespace bw
