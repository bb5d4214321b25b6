/*
 * Holds listeners under rising ids. An announced change goes to the observers at once, then to
 * each listener subscribed at that moment: posted to the running component loop when there is one,
 * called directly otherwise. Each delivery finds its listener by id again.
 */
#include "device_arrivals.h"

#include <algorithm>

#include "component_loop.h"
#include "observer.h"

namespace bw {

const char* DeviceChangeName(DeviceChange::Kind kind) {
    return kind == DeviceChange::Kind::Arrived ? "plug" : "unplug";
}

DeviceArrivals::Id DeviceArrivals::Subscribe(Listener listener) {
    const Id id = next_id_++;
    listeners_.push_back(Subscription{id, std::move(listener)});
    return id;
}

void DeviceArrivals::Unsubscribe(Id id) {
    std::erase_if(listeners_, [id](const Subscription& s) { return s.id == id; });
}

void DeviceArrivals::Announce(const DeviceChange& change) {
    Observers::Notify([&](EventObserver& o) { o.OnDeviceChange(change); });
    // The ids are collected first because a listener called directly may subscribe or unsubscribe,
    // and that would change listeners_ while it is being walked.
    std::vector<Id> ids;
    for (const Subscription& s : listeners_) ids.push_back(s.id);
    for (Id id : ids) {
        if (ComponentLoop* loop = ComponentLoop::Running()) {
            std::weak_ptr<DeviceArrivals*> self = self_;
            loop->PostAsync([self, id, change] {
                if (auto alive = self.lock()) (*alive)->Deliver(id, change);
            });
        } else {
            Deliver(id, change);
        }
    }
}

// A listener that unsubscribed before its turn came hears nothing more.
void DeviceArrivals::Deliver(Id id, const DeviceChange& change) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Subscription& s) { return s.id == id; });
    if (it == listeners_.end()) return;
    const Listener listener = it->listener;  // it may unsubscribe itself
    listener(change);
}

}  // namespace bw
