#include "platform/line_watch.h"

namespace bw {

bool HandOver(std::unique_lock<std::mutex>& lock, WatchFlags& flags, const WatchSink& sink,
              const WatchEvent& event) {
    flags.in_sink = true;
    lock.unlock();
    sink(event);
    lock.lock();
    flags.in_sink = false;
    return !flags.stop && event.kind != WatchEvent::Failure;
}

void WatchThread::Start(WatchFlags& flags, const std::function<void()>& ready,
                        const std::function<std::thread()>& launch) {
    {
        std::lock_guard lock(flags.mutex);
        flags.stop = false;
        ready();
    }
    thread_ = launch();
}

void WatchThread::Stop(WatchFlags& flags, const std::function<void()>& wake) {
    if (!thread_.joinable()) return;
    bool handing_over = false;
    {
        std::lock_guard lock(flags.mutex);
        flags.stop = true;
        handing_over = flags.in_sink;
        wake();
    }
    // A watch that is handing an event to the GUI thread waits for that very thread, which
    // is the one stopping it: it is let go and ends once the hand-over returns.
    if (handing_over || thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

}  // namespace bw
