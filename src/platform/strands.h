#pragma once
// Program tasks run side by side, each on a thread of its own, passing one baton: at any
// moment at most one participant (a task, or the thread that made the Strands) runs program
// code, so the single-threaded parts (components, observers, the event log, the installed
// platform) need no locks. A participant gives the baton up only inside a platform wait and
// has it back when the wait returns.
//
// Virtual time: when every participant waits, time moves to the earliest moment one of them
// is due (running the timeline's callbacks due up to then, in time order) and that one goes
// on; at equal moments the timeline's callbacks go first, then the participant that began
// waiting first. The same scenario always interleaves the same way.
// Real time: a participant sleeps until its moment, then takes the baton once it is free.
//
// While no task runs, every wait is the platform's own, exactly as without a Strands.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "clock.h"

namespace bw {

class Strands : public TimelineWaits {
  public:
    using Task = std::size_t;
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // What a participant waits for: the clock reading `until`, `ready()` holding (checked
    // under the baton, whenever another participant gives it up), the application's halt
    // (when `ends_on_halt`), or every task having ended (when `ends_when_idle`).
    struct Wait {
        double until = kNever;
        std::function<bool()> ready;
        bool ends_on_halt = true;
        bool ends_when_idle = false;
    };

    // Takes over the waits of the installed platform (its `strands`, its timeline's waits)
    // for as long as it lives. The calling thread is the first participant and holds the baton.
    Strands();
    // Waits for every task to end (a halt ends them; failures not joined are dropped).
    ~Strands() override;
    Strands(const Strands&) = delete;
    Strands& operator=(const Strands&) = delete;

    // Starts `fn` as a task on a thread of its own. It begins at the clock's present moment,
    // once the caller gives up the baton. Called by a participant (it holds the baton).
    Task Start(std::function<void()> fn);
    // Waits, without the baton, until `task` has ended; rethrows what it threw (once).
    void Join(Task task);
    // Joins every task started so far, in start order: all of them end before the first
    // failure among them is rethrown.
    void JoinAll();
    // True while a task runs.
    bool Busy() const;
    // True on the thread of a participant of this Strands.
    bool Participating() const;

    // Gives up the baton until `wait` is over; false when nothing can end it any more (virtual
    // time: every participant waits for ever and the timeline is empty).
    bool Await(const Wait& wait);
    // Waits until the clock reads `t` (or the application halts).
    void SleepUntil(double t);
    // Runs a blocking call that is no platform wait: without the baton in real time, with it
    // in virtual time (where the others' turns must not depend on how long it takes).
    void Released(const std::function<void()>& blocking);
    // The application halts: every waiting participant whose wait ends on a halt goes on.
    void Halt();

    // The timeline's and WaitUntilMs's waits while a task runs, for a participant.
    bool TakeWait(double t) override;

  private:
    struct Participant;
    struct Pending;

    void RunTask(Participant& me, const std::function<void()>& fn);
    void TakeFirstTurn(Participant& me);
    void Finish(Participant& me);
    bool Ended(const Participant& p) const;
    std::size_t Count() const;
    void Retake(Participant& me);
    Participant* Current() const;
    double Moment(const Pending& w) const;
    Participant* Choose() const;
    void HandOn(std::unique_lock<std::mutex>& lock, Participant& me);
    void RunCallback(std::unique_lock<std::mutex>& lock, Participant& me, double limit);
    bool AwaitVirtual(std::unique_lock<std::mutex>& lock, Participant& me);
    void TakeInRealTime(std::unique_lock<std::mutex>& lock, Participant& me, double due);
    bool RunDueCallbacks(std::unique_lock<std::mutex>& lock);
    void ReleaseInRealTime(bool progressed);

    Clock& clock_;
    Timeline* timeline_;
    Strands* previous_;  // the platform's strands before this one
    TimelineWaits* previous_waits_;
    void* previous_participant_;  // the making thread's part in an earlier Strands
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Participant>> all_;  // [0]: the thread that made the Strands
    Participant* holder_ = nullptr;                  // who has the baton
    std::uint64_t next_seq_ = 0;                     // orders waits that end at the same moment
    std::uint64_t released_ = 0;                     // counts hand-overs after program code ran
    std::size_t live_ = 0;                           // tasks started and not ended
    bool halted_ = false;
};

}  // namespace bw
