// How the baton passes between the participants of a Strands: in virtual time the participant
// that gives it up chooses the next one (running the timeline's callbacks due before that
// one's moment); in real time each waiting participant sleeps until its moment and then takes
// the baton once it is free.

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "strands_parts.h"

namespace bw {

bool Strands::Await(const Wait& wait) {
    Participant* me = Current();
    if (!me) throw std::logic_error("Strands::Await: the caller is no participant");
    std::unique_lock lock(mutex_);
    Pending pending{wait, next_seq_++, false};
    // The wait is dropped when Await is left, also by an exception (a timeline callback's).
    struct Scope {
        Participant& p;
        ~Scope() { p.pending = nullptr; }
    } scope{*me};
    me->pending = &pending;
    if (clock_.IsVirtual()) {
        AwaitVirtual(lock, *me);
    } else {
        const double due = timeline_ ? timeline_->NextDue() : kNever;
        holder_ = nullptr;
        ReleaseInRealTime(true);
        TakeInRealTime(lock, *me, due);
    }
    return !pending.stalled;
}

// The moment the wait ends, as far as is known now.
double Strands::Moment(const Pending& p) const {
    const double now = clock_.Now();
    if (p.wait.ends_on_halt && halted_) return now;
    if (p.wait.ends_when_idle && live_ == 0) return now;
    if (p.wait.ready && p.wait.ready()) return now;
    return std::max(p.wait.until, now);
}

// ---- Virtual time --------------------------------------------------------------------------

bool Strands::AwaitVirtual(std::unique_lock<std::mutex>& lock, Participant& me) {
    holder_ = nullptr;
    HandOn(lock, me);
    me.turn.wait(lock, [&] { return holder_ == &me; });
    return true;
}

// The waiting participant that goes on next: the earliest moment, then the earliest wait.
Strands::Participant* Strands::Choose() const {
    Participant* best = nullptr;
    double best_at = kNever;
    for (const auto& p : all_) {
        if (!p->pending || p.get() == holder_) continue;
        const double at = Moment(*p->pending);
        if (!best || at < best_at || (at == best_at && p->pending->seq < best->pending->seq)) {
            best = p.get();
            best_at = at;
        }
    }
    return best;
}

// The baton is free and `me` (which gave it up, or ended) hands it on: the timeline's
// callbacks that fall due before (or with) the next participant's moment run first, here.
void Strands::HandOn(std::unique_lock<std::mutex>& lock, Participant& me) {
    for (;;) {
        Participant* next = Choose();
        if (!next) return;
        const double at = Moment(*next->pending);
        const double due = halted_ || !timeline_ ? kNever : timeline_->NextDue();
        if (due < kNever && due <= at) {
            RunCallback(lock, me, due);
            continue;
        }
        if (at == kNever)
            next->pending->stalled = true;
        else
            clock_.AdvanceTo(at);
        next->pending = nullptr;
        holder_ = next;
        next->turn.notify_one();
        return;
    }
}

// Runs the timeline's next callback with `me` holding the baton; a wait inside the callback
// is a wait of `me`. A callback's exception leaves `me` holding the baton.
void Strands::RunCallback(std::unique_lock<std::mutex>& lock, Participant& me, double limit) {
    Pending* mine = me.pending;
    me.pending = nullptr;
    holder_ = &me;
    lock.unlock();
    try {
        timeline_->RunNext(limit);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
    holder_ = nullptr;
    me.pending = mine;
}

// ---- Real time -----------------------------------------------------------------------------

void Strands::ReleaseInRealTime(bool progressed) {
    if (progressed) ++released_;
    changed_.notify_all();
}

// Sleeps until the wait's moment (or the timeline's next callback, `due`, which this
// participant then runs), a change by another participant or a halt; takes the baton then.
void Strands::TakeInRealTime(std::unique_lock<std::mutex>& lock, Participant& me, double due) {
    std::uint64_t seen = released_;
    double cap = std::min(me.pending->wait.until, due);
    for (;;) {
        auto go = [&] {
            return holder_ == nullptr && (released_ != seen || clock_.Now() >= cap ||
                                          (halted_ && me.pending->wait.ends_on_halt));
        };
        const double left = cap - clock_.Now();
        if (left > 0 && cap < kNever) {
            auto until = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double, std::milli>(left));
            if (!changed_.wait_until(lock, until, go)) continue;
        } else {
            changed_.wait(lock, go);
        }
        holder_ = &me;
        seen = released_;
        const bool ran = RunDueCallbacks(lock);
        if (Moment(*me.pending) <= clock_.Now()) return;
        due = timeline_ ? timeline_->NextDue() : kNever;
        cap = std::min(me.pending->wait.until, due);
        holder_ = nullptr;
        ReleaseInRealTime(ran);
        seen = released_;
    }
}

bool Strands::RunDueCallbacks(std::unique_lock<std::mutex>& lock) {
    if (!timeline_) return false;
    lock.unlock();
    bool ran = false;
    try {
        ran = timeline_->RunDue();
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
    return ran;
}

void Strands::TakeFirstTurn(Participant& me) {
    std::unique_lock lock(mutex_);
    if (clock_.IsVirtual())
        me.turn.wait(lock, [&] { return holder_ == &me; });
    else
        TakeInRealTime(lock, me, kNever);
    me.pending = nullptr;
}

void Strands::Released(const std::function<void()>& blocking) {
    Participant* me = Current();
    if (clock_.IsVirtual() || !me || !Busy()) {
        blocking();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        holder_ = nullptr;
        ReleaseInRealTime(true);
    }
    try {
        blocking();
    } catch (...) {
        Retake(*me);
        throw;
    }
    Retake(*me);
}

void Strands::Retake(Participant& me) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return holder_ == nullptr; });
    holder_ = &me;
}

}  // namespace bw
