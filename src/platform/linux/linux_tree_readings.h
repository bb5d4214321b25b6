#pragma once
// One reading of the device tree for all the questions a port search asks of it.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/linux_discovery.h"

namespace bw {

// A port search asks for the port list and then for the converters, and every reading of the device
// tree walks all ttys (tens of milliseconds on a slow machine). A reading younger than kFreshMs
// answers them all, so that one search also sees one and the same tree; an older one is taken
// again, so a converter plugged in meanwhile is found by the next search. A failed reading is not
// kept.
class TtyTreeReadings {
  public:
    using Read = std::function<std::optional<std::vector<SerialTty>>()>;
    static constexpr double kFreshMs = 500;

    // `clock` outlives the readings.
    TtyTreeReadings(Read read, const Clock& clock);
    std::optional<std::vector<SerialTty>> Current();

  private:
    Read read_;
    const Clock& clock_;
    std::mutex mutex_;
    std::optional<std::vector<SerialTty>> last_;
    double taken_ = 0;
};

// The machine's own device tree on a real clock, shared by the port list and the converters.
std::shared_ptr<TtyTreeReadings> SystemTtyTreeReadings();

}  // namespace bw
