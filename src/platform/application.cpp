#include "application.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "platform.h"
#include "strands.h"

namespace bw {

MessageLoop* Application = nullptr;

namespace {

constexpr double kMaxNativeWaitMs = 10;  // how long the real-time loop sleeps in one go
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The application object that exists now, for other threads: it cannot go away while one
// of them halts it.
std::mutex g_existing_mutex;
MessageLoop* g_existing = nullptr;

// The tasks running side by side now, if any.
Strands* RunningStrands() {
    Strands* strands = Services().strands;
    return strands && strands->Busy() ? strands : nullptr;
}

// The tasks the calling thread takes part in as one of them (not as the GUI thread).
Strands* TaskStrands(const MessageLoop& app) {
    Strands* strands = Services().strands;
    return strands && !app.OnGuiThread() && strands->Participating() ? strands : nullptr;
}

std::uintptr_t ThisThread() {
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

// Counts an open modal dialog for as long as it is shown, also when it ends by an exception.
class ModalScope {
  public:
    explicit ModalScope(MessageLoop* app) : app_(app) {
        if (app_) app_->EnterModal();
    }
    ~ModalScope() {
        if (app_) app_->LeaveModal();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    MessageLoop* app_;
};

}  // namespace

MessageLoop::MessageLoop() : gui_thread_(ThisThread()) {
    Application = this;
    SetRunning(this);
    std::lock_guard existing(g_existing_mutex);
    g_existing = this;
}

MessageLoop::~MessageLoop() {
    std::lock_guard existing(g_existing_mutex);
    if (g_existing == this) g_existing = nullptr;
    {
        // Release any thread still waiting for a posted function, and let it leave Post
        // before the mutex it waits on goes away.
        std::unique_lock<std::mutex> lock(mutex_);
        for (Posted& p : posted_)
            if (p.finished) *p.finished = true;
        posted_.clear();
        done_cv_.notify_all();
        done_cv_.wait(lock, [&] { return waiters_ == 0; });
    }
    if (Application == this) Application = nullptr;
    if (Running() == this) SetRunning(nullptr);
}

void MessageLoop::Initialize() {}

void MessageLoop::AdoptMainForm(Form* form) {
    if (main_form_) return;
    main_form_ = form;
    // The window exists now, still hidden.
    Observers::Notify([&](EventObserver& o) {
        o.OnWindow(form->Caption(), form->Width(), form->Height(), form->Visible());
    });
}

void MessageLoop::ForgetForm(Form* form) {
    if (main_form_ == form) main_form_ = nullptr;
}

// ---- The message loop ----------------------------------------------------------------------

int MessageLoop::Run() {
    if (main_form_ && ShowMainForm) Dispatch([this] { main_form_->Show(); });
    while (!terminated_ && halted_ == HaltReason::None) {
        if (ProcessPending()) continue;
        if (terminated_ || halted_ != HaltReason::None) break;
        if (WindowSystem* ws = Services().windows; ws && ws->ActWhileIdle()) continue;
        Clock* clock = Services().clock;
        bool idle_virtual = clock && clock->IsVirtual() && NextTimerDue() == kInfinity &&
                            (!Services().timeline || Services().timeline->NextDue() == kInfinity) &&
                            !RunningStrands();
        bool nothing_posted;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            nothing_posted = posted_.empty();
        }
        // In virtual time nothing can happen any more: no timer, nothing scheduled.
        if (idle_virtual && nothing_posted) break;
        try {
            IdleWait();
        } catch (const ProcessHalt&) {
            break;  // a timeline callback ended the process
        }
    }
    return exit_code_;
}

void MessageLoop::ProcessMessages() {
    ThrowIfHalted();
    // A task's messages are the GUI thread's: it is given its turn, now.
    if (Strands* strands = TaskStrands(*this))
        strands->SleepUntil(Services().clock->Now());
    else
        ProcessPending();
    ThrowIfHalted();
}

void MessageLoop::HandleMessage() {
    ThrowIfHalted();
    // Input that closed the main form ends the loop's step at once: its owner is to see it.
    if (!ProcessPending() && !terminated_) {
        Clock* clock = Services().clock;
        Timeline* timeline = Services().timeline;
        double next = std::min(NextTimerDue(), timeline ? timeline->NextDue() : kInfinity);
        if (clock && clock->IsVirtual() && next == kInfinity && !RunningStrands()) {
            // Nothing will happen in virtual time: wait for the operator on the native side.
            if (WindowSystem* ws = Services().windows) ws->WaitNativeEvents(kMaxNativeWaitMs);
        } else {
            IdleWait();
        }
    }
    ThrowIfHalted();
}

bool MessageLoop::ProcessPending() {
    if (WindowSystem* ws = Services().windows) ws->ProcessNativeEvents();
    if (halted_ != HaltReason::None) return false;
    bool any = RunPosted();
    if (halted_ != HaltReason::None) return any;
    any = RunDueTimers() || any;
    if (halted_ != HaltReason::None || modal_depth_ > 0) return any;
    // Operator input is taken only when no modal dialog is open, as a real window would.
    std::vector<std::function<void()>> inputs = inputs_;
    for (auto& poll : inputs) {
        Dispatch(poll);
        if (halted_ != HaltReason::None) break;
    }
    // Input may have handed over events of its own (a port opened by the operator reports
    // its line at once): they must run before the loop waits again.
    std::lock_guard<std::mutex> lock(mutex_);
    return any || !posted_.empty();
}

bool MessageLoop::RunPosted() {
    std::deque<Posted> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(posted_);
    }
    if (batch.empty()) return false;
    for (Posted& p : batch) {
        if (halted_ == HaltReason::None) Dispatch(p.fn);
        std::lock_guard<std::mutex> lock(mutex_);
        if (p.finished) *p.finished = true;
    }
    done_cv_.notify_all();
    return true;
}

bool MessageLoop::RunDueTimers() {
    Clock* clock = Services().clock;
    if (!clock) return false;
    double now = clock->Now();
    bool any = false;
    // A handler may create or destroy timers: tick from a copy, skipping removed ones.
    std::vector<Timer*> timers = timers_;
    for (Timer* t : timers) {
        if (halted_ != HaltReason::None) break;
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (t->NextDue() <= now) {
            t->Tick();
            any = true;
        }
    }
    return any;
}

double MessageLoop::NextTimerDue() const {
    double next = kInfinity;
    for (Timer* t : timers_) next = std::min(next, t->NextDue());
    return next;
}

void MessageLoop::IdleWait() {
    Clock* clock = Services().clock;
    Timeline* timeline = Services().timeline;
    if (!clock) return;
    if (Strands* strands = RunningStrands()) {
        IdleWaitBeside(*strands);
        return;
    }
    double next = std::min(NextTimerDue(), timeline ? timeline->NextDue() : kInfinity);
    if (clock->IsVirtual()) {
        if (next == kInfinity) return;
        if (timeline)
            timeline->RunUntil(next);
        else
            clock->AdvanceTo(next);
        return;
    }
    double wait = std::clamp(next - clock->Now(), 0.0, kMaxNativeWaitMs);
    if (WindowSystem* ws = Services().windows)
        ws->WaitNativeEvents(wait);
    else
        clock->AdvanceTo(clock->Now() + wait);
    if (timeline) timeline->RunDue();
}

// The idle wait while tasks run: until the next timer, something posted, or the tasks' end.
// In real time it ends after a native wait's span at the latest, for the native events
// arrive without the baton's knowledge (so the window waits on them with the baton held).
void MessageLoop::IdleWaitBeside(Strands& strands) {
    Clock* clock = Services().clock;
    Strands::Wait wait;
    wait.until = NextTimerDue();
    if (!clock->IsVirtual()) wait.until = std::min(wait.until, clock->Now() + kMaxNativeWaitMs);
    wait.ready = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return !posted_.empty() || terminated_;
    };
    wait.ends_when_idle = true;
    strands.Await(wait);
}

void MessageLoop::Terminate() {
    terminated_ = true;
    if (WindowSystem* ws = Services().windows) ws->Wake();
}

// ---- The guard -----------------------------------------------------------------------------

void MessageLoop::Dispatch(const std::function<void()>& handler) {
    ++handler_depth_;
    std::string shown;
    bool show = false;
    try {
        handler();
    } catch (const EAbort&) {
        // The silent abort: the handler is abandoned without a word.
    } catch (const ProcessHalt&) {
        // The process is ending: the loop notices the halt and stops.
    } catch (const std::exception& e) {
        show = true;
        shown = e.what();
    } catch (...) {
        show = true;
    }
    if (show) {
        try {
            ShowException(shown);
        } catch (...) {
            // A halt while the message box was open: nothing more to show.
        }
    }
    --handler_depth_;
}

void MessageLoop::ShowException(const std::string& text) {
    std::string message = text;
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    Observers::Notify([&](EventObserver& o) { o.OnDialog(DialogKind::Exception, Title, message); });
    ModalScope modal(this);
    if (Dialogs* dialogs = Services().dialogs)
        dialogs->ShowMessage(DialogKind::Exception, Title, message);
}

// ---- The end of the process ----------------------------------------------------------------

void MessageLoop::EndProcess(int code) {
    Observers::Notify([&](EventObserver& o) { o.OnExit(code); });
    Halt(HaltReason::ProcessExit, code);
    if (Dialogs* dialogs = Services().dialogs) dialogs->CloseAll();
    throw ProcessHalt{code};
}

void MessageLoop::Halt(HaltReason reason, int code) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (halted_ != HaltReason::None) return;
        halted_ = reason;
        exit_code_ = code;
    }
    done_cv_.notify_all();
    if (Strands* strands = Services().strands) strands->Halt();
    if (WindowSystem* ws = Services().windows) ws->Wake();
}

void MessageLoop::TakeHaltAsEnd(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    exit_code_ = code;
}

bool HaltRunningApplication(HaltReason reason, int code) {
    std::lock_guard existing(g_existing_mutex);
    if (!g_existing) return false;
    g_existing->Halt(reason, code);
    return true;
}

void MessageLoop::ThrowIfHalted() const {
    if (halted_ != HaltReason::None) throw ProcessHalt{exit_code_};
}

// ---- Hand-over from other threads ----------------------------------------------------------

void MessageLoop::Post(std::function<void()> fn) {
    if (OnGuiThread()) {
        PostAsync(std::move(fn));
        return;
    }
    if (Strands* strands = TaskStrands(*this)) {
        PostFromTask(*strands, std::move(fn));
        return;
    }
    auto finished = std::make_shared<bool>(false);
    std::unique_lock<std::mutex> lock(mutex_);
    if (halted_ != HaltReason::None) return;
    posted_.push_back(Posted{std::move(fn), nullptr, finished});
    if (WindowSystem* ws = Services().windows) ws->Wake();
    ++waiters_;
    done_cv_.wait(lock, [&] { return *finished || halted_ != HaltReason::None; });
    --waiters_;
    done_cv_.notify_all();
}

// A task holds the baton that the GUI thread needs to run `fn`: it waits through the baton.
void MessageLoop::PostFromTask(Strands& strands, std::function<void()> fn) {
    auto finished = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (halted_ != HaltReason::None) return;
        posted_.push_back(Posted{std::move(fn), nullptr, finished});
    }
    if (WindowSystem* ws = Services().windows) ws->Wake();
    Strands::Wait wait;
    wait.ready = [this, finished] {
        std::lock_guard<std::mutex> lock(mutex_);
        return *finished || halted_ != HaltReason::None;
    };
    strands.Await(wait);
}

void MessageLoop::PostAsync(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(Posted{std::move(fn), nullptr, nullptr});
    }
    if (WindowSystem* ws = Services().windows) ws->Wake();
}

bool MessageLoop::OnGuiThread() const {
    return ThisThread() == gui_thread_;
}

void MessageLoop::AddInputSource(std::function<void()> poll) {
    inputs_.push_back(std::move(poll));
}

void MessageLoop::RegisterTimer(Timer* t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void MessageLoop::UnregisterTimer(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

// ---- Message dialogs -----------------------------------------------------------------------

namespace {

std::string DialogCaption(DialogType type) {
    switch (type) {
        case mtError:
            return "Fehler";
        case mtInformation:
            return "Information";
        case mtWarning:
            return "Warnung";
        case mtConfirmation:
            return "Bestätigung";
        case mtCustom:
            break;
    }
    return Application ? Application->Title : std::string();
}

}  // namespace

int MessageDlg(const std::string& Msg, DialogType DlgType, DialogButtons /*Buttons*/,
               int /*HelpCtx*/) {
    if (Application) Application->ThrowIfHalted();
    DialogKind kind = DlgType == mtInformation ? DialogKind::Information : DialogKind::Error;
    std::string caption = DialogCaption(DlgType);
    Observers::Notify([&](EventObserver& o) { o.OnDialog(kind, caption, Msg); });
    {
        ModalScope modal(Application);
        if (Dialogs* dialogs = Services().dialogs) dialogs->ShowMessage(kind, caption, Msg);
    }
    if (Application) Application->ThrowIfHalted();
    return mrOk;
}

}  // namespace bw
