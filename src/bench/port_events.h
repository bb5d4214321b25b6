#pragma once
// The line watch's events of a run's port, kept for the run: a run on a thread of its own
// takes them where a run on the GUI thread would, at its processing of messages, so that an
// unplug or a line error reaches it between its calls, never in the middle of one.

#include <deque>
#include <functional>
#include <mutex>

namespace bw {

class PortEvents {
  public:
    // From any thread (the watch's).
    void Post(std::function<void()> event);
    // On the run's thread: every event kept so far, in order.
    void RunAll();
    void Drop();

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> events_;
};

}  // namespace bw
