#include "bench/port_events.h"

#include <utility>

namespace bw {

void PortEvents::Post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

void PortEvents::RunAll() {
    for (;;) {
        std::function<void()> event;
        {
            std::lock_guard lock(mutex_);
            if (events_.empty()) return;
            event = std::move(events_.front());
            events_.pop_front();
        }
        event();  // may close the port, or fail (a port error's handler)
    }
}

void PortEvents::Drop() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace bw
