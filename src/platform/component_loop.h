#pragma once
// The message loop as the parts below it reach it: the components enter the operator's input
// through its guard, their timers tick in it, closing the main form ends it, and converter
// announcements hand their listeners over to it. The message loop (application.h) is the one
// implementation; it makes itself the running loop for as long as it lives, so the parts below
// need nothing of it but this.

#include <functional>

namespace bw {

class Form;
class Timer;

class ComponentLoop {
  public:
    virtual ~ComponentLoop() = default;

    // The guard for event handlers: what a handler throws ends in the loop, not in the caller.
    virtual void Dispatch(const std::function<void()>& handler) = 0;
    // Queues `fn` to run at the next processing of messages; never waits.
    virtual void PostAsync(std::function<void()> fn) = 0;

    virtual void RegisterTimer(Timer* t) = 0;
    virtual void UnregisterTimer(Timer* t) = 0;

    virtual Form* FirstForm() const = 0;  // the main form, if any
    // A form is being destroyed: forget it if it is the main form.
    virtual void ForgetForm(Form* form) = 0;
    // Ends the message loop once control returns to it.
    virtual void Terminate() = 0;

    // The message loop that exists now; null when there is none.
    static ComponentLoop* Running() { return running_; }

  protected:
    static void SetRunning(ComponentLoop* loop) { running_ = loop; }

  private:
    inline static ComponentLoop* running_ = nullptr;
};

}  // namespace bw
