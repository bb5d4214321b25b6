// The tasks of a Strands: starting them, their threads, their end and joining them. How the
// baton passes between the participants is in strands_turns.cpp.

#include <stdexcept>

#include "platform.h"
#include "strands.h"
#include "strands_parts.h"

namespace bw {

namespace {
thread_local void* t_participant = nullptr;  // the calling thread's part, in whichever Strands
}  // namespace

Strands::Strands()
    : clock_(*Services().clock),
      timeline_(Services().timeline),
      previous_(Services().strands),
      previous_waits_(timeline_ ? timeline_->Waits() : nullptr),
      previous_participant_(t_participant) {
    auto owner = std::make_unique<Participant>();
    owner->strands = this;
    holder_ = owner.get();
    t_participant = owner.get();
    all_.push_back(std::move(owner));
    Services().strands = this;
    if (timeline_) timeline_->SetWaits(this);
}

Strands::~Strands() {
    try {
        JoinAll();
    } catch (...) {
        // Failures nobody joined: the owner is going away and has no one to give them to.
    }
    if (timeline_) timeline_->SetWaits(previous_waits_);
    Services().strands = previous_;
    t_participant = previous_participant_;
}

Strands::Participant* Strands::Current() const {
    auto* p = static_cast<Participant*>(t_participant);
    return p && p->strands == this ? p : nullptr;
}

bool Strands::Participating() const {
    return Current() != nullptr;
}

bool Strands::Busy() const {
    std::lock_guard lock(mutex_);
    return live_ > 0;
}

Strands::Task Strands::Start(std::function<void()> fn) {
    Participant* caller = Current();
    if (!caller) throw std::logic_error("Strands::Start: the caller does not hold the baton");
    std::lock_guard lock(mutex_);
    holder_ = caller;  // whatever ran before: from now on the baton decides
    auto task = std::make_unique<Participant>();
    task->strands = this;
    task->start.wait.until = clock_.Now();
    task->start.seq = next_seq_++;
    task->pending = &task->start;
    Participant& p = *task;
    all_.push_back(std::move(task));
    ++live_;
    p.thread = std::thread([this, &p, fn = std::move(fn)] { RunTask(p, fn); });
    return all_.size() - 1;
}

void Strands::RunTask(Participant& me, const std::function<void()>& fn) {
    t_participant = &me;
    try {
        TakeFirstTurn(me);
        fn();
    } catch (...) {
        me.failure = std::current_exception();
    }
    Finish(me);
}

void Strands::Finish(Participant& me) {
    std::unique_lock lock(mutex_);
    me.done = true;
    me.pending = nullptr;
    --live_;
    holder_ = nullptr;
    if (!clock_.IsVirtual()) {
        ReleaseInRealTime(true);
        return;
    }
    for (;;) {
        try {
            HandOn(lock, me);
            return;
        } catch (...) {
            // A timeline callback run on the way out failed: the task has no one to tell,
            // and the baton must go on all the same.
            holder_ = nullptr;
        }
    }
}

bool Strands::Ended(const Participant& p) const {
    std::lock_guard lock(mutex_);
    return p.done;
}

std::size_t Strands::Count() const {
    std::lock_guard lock(mutex_);
    return all_.size();
}

void Strands::Join(Task task) {
    if (task == 0 || task >= Count()) throw std::out_of_range("Strands::Join: no such task");
    Participant& p = *all_[task];
    Wait ended;
    ended.ready = [&p] { return p.done; };  // checked with the mutex held
    ended.ends_on_halt = false;             // a halted task still unwinds before it ends
    if (!Ended(p) && !Await(ended))
        throw std::logic_error("Strands::Join: every participant waits for ever");
    // The task's thread has handed the baton on and only returns now.
    if (p.thread.joinable()) p.thread.join();
    if (p.failure && !p.reported) {
        p.reported = true;
        std::rethrow_exception(p.failure);
    }
}

void Strands::JoinAll() {
    std::exception_ptr first;
    for (Task t = 1; t < Count(); ++t) {
        try {
            Join(t);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void Strands::SleepUntil(double t) {
    Wait until;
    until.until = t;
    Await(until);
}

bool Strands::TakeWait(double t) {
    if (!Current() || !Busy()) return false;
    SleepUntil(t);
    return true;
}

void Strands::Halt() {
    std::lock_guard lock(mutex_);
    halted_ = true;
    ++released_;
    changed_.notify_all();
}

}  // namespace bw
