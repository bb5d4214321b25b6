#pragma once
// Time for the whole program: every wait and every timer goes through a Clock.
// The real clock sleeps; the virtual clock jumps, so a two-minute programming run
// can be simulated in milliseconds and its waits counted exactly.

#include <functional>
#include <map>
#include <memory>

namespace bw {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the clock's origin (fractions allowed).
    virtual double Now() const = 0;
    // Lets time pass until `t`. Real: sleeps (returns at once if t is past).
    // Virtual: sets the time to t if t is later.
    virtual void AdvanceTo(double t) = 0;
    virtual bool IsVirtual() const = 0;
};

std::unique_ptr<Clock> MakeRealClock();     // origin: the moment of creation
std::unique_ptr<Clock> MakeVirtualClock();  // starts at 0

// Takes over the waits on a timeline while program tasks run side by side (strands.h).
class TimelineWaits {
  public:
    virtual ~TimelineWaits() = default;
    // Waits until `t` on the caller's behalf, running the callbacks due meanwhile; false when
    // the wait is left to the timeline itself (no tasks run, or a thread of no task).
    virtual bool TakeWait(double t) = 0;
};

// Callbacks due at moments of the clock's time: the simulated wire and board, the
// simulated operator, the end of a simulation. Runs on the GUI thread, or on the thread
// that holds the baton while tasks run side by side.
class Timeline {
  public:
    using Id = unsigned long;
    explicit Timeline(Clock& clock) : clock_(clock) {}
    Clock& clock() { return clock_; }
    // RunUntil hands its waits to `waits` while it takes them (null: never).
    void SetWaits(TimelineWaits* waits) { waits_ = waits; }
    TimelineWaits* Waits() const { return waits_; }

    Id ScheduleAt(double t, std::function<void()> fn);
    void Cancel(Id id);
    // Time of the earliest scheduled callback, or +infinity.
    double NextDue() const;
    // Runs every callback due at or before `t` in time order (advancing the clock to
    // each one's moment first), then advances the clock to `t`.
    void RunUntil(double t);
    // Runs the earliest callback if it is due at or before `t` (advancing the clock to its
    // moment first); false when none is.
    bool RunNext(double t);
    // Runs callbacks due now (at or before Now()); true when any ran.
    bool RunDue();

  private:
    static constexpr double kRealTimeBatchMs = 10;
    Clock& clock_;
    std::multimap<double, std::pair<Id, std::function<void()>>> due_;
    Id next_id_ = 1;
    TimelineWaits* waits_ = nullptr;
};

}  // namespace bw
