#pragma once
// The application object: the message loop, the guard through which every event handler
// is entered, hand-over of events from other threads, and the end of the process.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "component_loop.h"
#include "controls.h"
#include "exceptions.h"

namespace bw {

class Strands;

enum class HaltReason { None, ProcessExit, Terminated, SimulationEnd };

class MessageLoop : public ComponentLoop {
  public:
    MessageLoop();
    ~MessageLoop() override;

    void Initialize();
    std::string Title;
    bool ShowMainForm = true;

    // Creates the main form, an F, reached through `ref` (of F's type or a base of it): `ref`
    // is set before the form's constructor runs, so code called from the constructor already
    // reaches the form through it.
    template <class F>
    void CreateForm(F*& ref) {
        CreateForm<F, F>(ref);
    }
    // Constructs the form F(this, args...) and keeps it for the life of the process.
    template <class F, class R, class... Args>
    void CreateForm(R*& ref, Args&&... args) {
        static_assert(std::is_base_of_v<R, F>);
        void* storage = ::operator new(sizeof(F));
        ref = static_cast<F*>(storage);
        try {
            new (storage) F(this, std::forward<Args>(args)...);
        } catch (...) {
            ref = nullptr;
            ::operator delete(storage);
            throw;
        }
        AdoptMainForm(ref);
    }
    Form* FirstForm() const override { return main_form_; }  // the first form created

    // Runs the message loop until the application terminates or halts; returns the exit code.
    int Run();
    // Handles every waiting message: native events, events handed over by other threads,
    // due timers and (outside modal dialogs) pending operator input.
    void ProcessMessages();
    // One step of a message loop: handles every waiting message or, when there was none,
    // waits for the next native event, timer or timeline callback (used by modal dialogs).
    void HandleMessage();
    // Ends the message loop once control returns to it (closing the main form does this).
    void Terminate() override;
    bool Terminated() const { return terminated_; }

    // The guard for event handlers: drops EAbort, shows any other exception in the
    // application's message box and goes on; a halt stops the loop.
    void Dispatch(const std::function<void()>& handler) override;
    // Shows an exception the way the message loop does.
    void ShowException(const std::string& text);

    // Ends the process with `code`: notifies the observers, then unwinds to the message loop
    // (nothing of the program runs after this call). Never returns.
    [[noreturn]] void EndProcess(int code);
    // Stops everything as EndProcess does, without an exit (the simulation's end).
    void Halt(HaltReason reason, int code = 0);
    HaltReason Halted() const { return halted_; }
    // After a halt the program took as its normal end (a bench that watches for converters,
    // stopped between runs), the exit code is its own verdict rather than the halt's.
    void TakeHaltAsEnd(int code);
    int ExitCode() const { return exit_code_; }
    // Throws ProcessHalt when the application has halted (checked by every platform wait).
    void ThrowIfHalted() const;

    // Queues `fn` to run on the GUI thread at the next processing of messages. From another
    // thread the call waits until fn has run (or the application has halted).
    void Post(std::function<void()> fn);
    // As Post, but never waits (for a thread that must not block on the GUI thread).
    void PostAsync(std::function<void()> fn) override;
    bool OnGuiThread() const;

    // Polled at every processing of messages while no modal dialog is open (operator input).
    void AddInputSource(std::function<void()> poll);
    int ModalDepth() const { return modal_depth_; }
    int HandlerDepth() const { return handler_depth_; }
    void EnterModal() { ++modal_depth_; }
    void LeaveModal() { --modal_depth_; }

    void RegisterTimer(Timer* t) override;
    void UnregisterTimer(Timer* t) override;
    // A form is being destroyed: forget it if it is the main form.
    void ForgetForm(Form* form) override;

  private:
    void AdoptMainForm(Form* form);
    bool ProcessPending();  // true when a posted function or a timer ran
    bool RunPosted();
    bool RunDueTimers();
    void IdleWait();
    void IdleWaitBeside(Strands& strands);
    void PostFromTask(Strands& strands, std::function<void()> fn);
    double NextTimerDue() const;

    Form* main_form_ = nullptr;
    bool terminated_ = false;
    HaltReason halted_ = HaltReason::None;
    int exit_code_ = 0;
    int modal_depth_ = 0;
    int handler_depth_ = 0;
    std::vector<Timer*> timers_;
    std::vector<std::function<void()>> inputs_;
    struct Posted {
        std::function<void()> fn;
        bool* done = nullptr;
        std::shared_ptr<bool> finished;  // set once fn has run (or will never run)
    };
    mutable std::mutex mutex_;
    std::condition_variable done_cv_;
    std::deque<Posted> posted_;
    int waiters_ = 0;  // threads waiting in Post
    std::uintptr_t gui_thread_ = 0;
};

extern MessageLoop* Application;

// Halts the application object that exists now, as Halt does, from any thread (a watch of the
// process's signals); false when there is none.
bool HaltRunningApplication(HaltReason reason, int code);

// Message dialogs.
enum DialogType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using DialogButtons = std::uint16_t;  // a set: bit n stands for button n
constexpr DialogButtons mbOK = 1u << 2;
constexpr int mrOk = 1;

// Shows a modal dialog (caption "Fehler" for mtError, "Information" for mtInformation) with
// the given buttons, centred on the screen; returns when the operator has closed it.
int MessageDlg(const std::string& Msg, DialogType DlgType, DialogButtons Buttons, int HelpCtx);

}  // namespace bw
