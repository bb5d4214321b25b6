#include "clock.h"

#include <chrono>
#include <limits>
#include <thread>

namespace bw {
namespace {

class RealClock : public Clock {
  public:
    double Now() const override {
        std::chrono::duration<double, std::milli> since =
            std::chrono::steady_clock::now() - origin_;
        return since.count();
    }
    void AdvanceTo(double t) override {
        // Some systems end a sleep a little early: sleep again until the moment has come.
        for (double left = t - Now(); left > 0; left = t - Now())
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
    }
    bool IsVirtual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class VirtualClock : public Clock {
  public:
    double Now() const override { return now_; }
    void AdvanceTo(double t) override {
        if (t > now_) now_ = t;
    }
    bool IsVirtual() const override { return true; }

  private:
    double now_ = 0;
};

}  // namespace

std::unique_ptr<Clock> MakeRealClock() {
    return std::make_unique<RealClock>();
}
std::unique_ptr<Clock> MakeVirtualClock() {
    return std::make_unique<VirtualClock>();
}

Timeline::Id Timeline::ScheduleAt(double t, std::function<void()> fn) {
    Id id = next_id_++;
    // Equal times keep the order of scheduling: the multimap inserts after equal keys.
    due_.emplace(t, std::make_pair(id, std::move(fn)));
    return id;
}

void Timeline::Cancel(Id id) {
    for (auto it = due_.begin(); it != due_.end(); ++it) {
        if (it->second.first == id) {
            due_.erase(it);
            return;
        }
    }
}

double Timeline::NextDue() const {
    if (due_.empty()) return std::numeric_limits<double>::infinity();
    return due_.begin()->first;
}

void Timeline::RunUntil(double t) {
    if (waits_ && waits_->TakeWait(t)) return;
    while (RunNext(t)) {
        // A callback may have started tasks (a converter plugged in): the rest of the wait
        // is then theirs, so that they begin at their moment.
        if (waits_ && waits_->TakeWait(t)) return;
    }
    clock_.AdvanceTo(t);
}

bool Timeline::RunNext(double t) {
    if (due_.empty() || due_.begin()->first > t) return false;
    // A callback may schedule, cancel or wait (and so run RunUntil again), so the entry is
    // taken out of the map before it runs.
    auto it = due_.begin();
    double at = it->first;
    std::function<void()> fn = std::move(it->second.second);
    due_.erase(it);
    // On the real clock, callbacks that fall due within a few milliseconds run together
    // after one sleep instead of one sleep each (a byte on the wire takes about 1 ms).
    // The wait as a whole still ends at `t`.
    if (clock_.IsVirtual() || at > clock_.Now() + kRealTimeBatchMs) clock_.AdvanceTo(at);
    if (fn) fn();
    return true;
}

bool Timeline::RunDue() {
    bool any = false;
    while (!due_.empty() && due_.begin()->first <= clock_.Now()) {
        auto it = due_.begin();
        std::function<void()> fn = std::move(it->second.second);
        due_.erase(it);
        any = true;
        if (fn) fn();
    }
    return any;
}

}  // namespace bw
