#pragma once
// The part of a serial device's line watch that every backend shares: the flags that the
// caller's thread and the watch thread keep under one mutex, the hand-over of an event to
// the sink, and how the watch is started and stopped from the caller's thread.

#include <functional>
#include <mutex>
#include <thread>

#include "platform/serial_device.h"

namespace bw {

struct WatchFlags {
    std::mutex mutex;
    bool stop = false;     // the watch is to end
    bool in_sink = false;  // the watch thread is handing an event to the sink
};

// Hands `event` to `sink` with the mutex that `lock` holds set free meanwhile: the sink may
// wait until the GUI thread has handled the event, and the GUI thread may close the device
// in the meantime. Returns with the mutex held again; false when the watch is to end.
bool HandOver(std::unique_lock<std::mutex>& lock, WatchFlags& flags, const WatchSink& sink,
              const WatchEvent& event);

class WatchThread {
  public:
    // Clears the stop flag (and calls `ready` under the mutex, for the backend's own way of
    // waking the watch), then starts the watch thread that `launch` makes.
    void Start(WatchFlags& flags, const std::function<void()>& ready,
               const std::function<std::thread()>& launch);
    // Tells the watch to end (`wake`, called under the mutex, ends the wait it may be in) and
    // waits for it to end. Nothing when no watch runs.
    void Stop(WatchFlags& flags, const std::function<void()>& wake);

  private:
    std::thread thread_;
};

}  // namespace bw
