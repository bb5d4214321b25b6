#pragma once
// Converters coming and going while the program runs: a backend that hears of them announces
// each change here, and whoever owns the runs (a bench that programs every converter plugged
// in) subscribes. The simulated PC announces its plug and unplug actions; the Linux backend
// (udev) and the Windows backend (WM_DEVICECHANGE) do not announce anything yet.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bw {

struct DeviceChange {
    enum class Kind { Arrived, Removed };
    Kind kind = Kind::Arrived;
    std::string port;    // the port name as the serial-port map holds it ("COM9")
    std::string serial;  // the converter's USB serial number ("FTZZ0002"); "" when unknown
};

// "plug" or "unplug", for logs.
const char* DeviceChangeName(DeviceChange::Kind kind);

class DeviceArrivals {
  public:
    using Listener = std::function<void(const DeviceChange&)>;
    using Id = unsigned long;

    DeviceArrivals() = default;
    DeviceArrivals(const DeviceArrivals&) = delete;
    DeviceArrivals& operator=(const DeviceArrivals&) = delete;

    // A listener hears of every change announced from now on until it unsubscribes.
    Id Subscribe(Listener listener);
    void Unsubscribe(Id id);

    // Called on the GUI thread when the system's converters have changed: the observers hear
    // of it at once (the event log), the listeners at the next processing of window messages,
    // as a window hears of a device change, so that none of them runs inside a wait of the
    // program. Without an application object the listeners are called at once.
    void Announce(const DeviceChange& change);

  private:
    void Deliver(Id id, const DeviceChange& change);

    struct Subscription {
        Id id;
        Listener listener;
    };
    std::vector<Subscription> listeners_;
    Id next_id_ = 1;
    // Expires with this object: a delivery still queued when it is gone is dropped.
    std::shared_ptr<DeviceArrivals*> self_ = std::make_shared<DeviceArrivals*>(this);
};

}  // namespace bw
