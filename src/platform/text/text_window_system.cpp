/*
 * Routes the program's controls to a TextConsole instead of windows. Each peer passes on only what
 * its kind shows: a label's text as the stage, a progress bar's position, a panel's colour as a
 * lamp and a combo box's selected item as the port. Showing the form writes its caption once.
 * There are no native events: a wait sleeps on a condition variable until Wake or the timeout, and
 * when idle the system can close the form once through its close callback. Message boxes go to the
 * console first, then to an optional further Dialogs.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/text/text_backend.h"

namespace bw {
namespace {

class TextWindowSystem;

class TextPeer : public ControlPeer {
  public:
    TextPeer(ControlKind kind, TextConsole& console, TextWindowSystem& system)
        : kind_(kind), console_(console), system_(system) {}

    void SetText(const std::string& text) override;
    void SetVisible(bool on) override;
    void SetColor(PaintColor color) override {
        // The lamp is on only for clLime; its name is the last text set on this panel.
        if (kind_ == ControlKind::Panel) console_.Lamp(text_, color == clLime);
    }
    void SetPosition(int pos) override {
        if (kind_ == ControlKind::ProgressBar) console_.Progress(pos);
    }
    void SetItems(const std::vector<std::string>& items) override { items_ = items; }
    void SetItemIndex(int index) override {
        if (kind_ != ControlKind::ComboBox) return;
        const bool valid = index >= 0 && static_cast<std::size_t>(index) < items_.size();
        // An index outside the items, such as -1 for no selection, reports an empty port.
        console_.Port(valid ? items_[static_cast<std::size_t>(index)] : "");
    }

  private:
    ControlKind kind_;
    TextConsole& console_;
    TextWindowSystem& system_;
    std::string text_;
    std::vector<std::string> items_;
};

class TextWindowSystem : public WindowSystem {
  public:
    TextWindowSystem(TextConsole& console, TextFaceSettings settings)
        : console_(console), settings_(settings) {}

    std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* /*parent*/,
                                            PeerCallbacks callbacks) override {
        // Only the form's close callback is kept; ActWhileIdle calls it.
        if (kind == ControlKind::Form) close_ = callbacks.close_requested;
        return std::make_unique<TextPeer>(kind, console_, *this);
    }

    void ProcessNativeEvents() override {}

    bool ActWhileIdle() override {
        // Closes at most once, only after the form was shown and only when the settings ask for
        // it.
        if (!settings_.close_when_idle || !form_shown_ || closed_ || !close_) return false;
        closed_ = true;
        close_();
        return true;
    }

    void WaitNativeEvents(double max_ms) override {
        std::unique_lock lock(mutex_);
        // Ends early once Wake has set the flag; clearing it afterwards makes the next wait sleep
        // again.
        woken_.wait_for(lock, std::chrono::duration<double, std::milli>(max_ms),
                        [&] { return wake_; });
        wake_ = false;
    }

    void Wake() override {
        {
            // Setting the flag under the lock keeps a wake that comes between two waits from being
            // lost.
            std::lock_guard lock(mutex_);
            wake_ = true;
        }
        woken_.notify_all();
    }

    void FormShown(const std::string& caption) {
        if (form_shown_) return;
        form_shown_ = true;
        console_.Caption(caption);
    }

  private:
    TextConsole& console_;
    TextFaceSettings settings_;
    std::function<void()> close_;
    bool form_shown_ = false;
    bool closed_ = false;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
};

void TextPeer::SetText(const std::string& text) {
    text_ = text;
    if (kind_ == ControlKind::Label) console_.Status(text);
}

void TextPeer::SetVisible(bool on) {
    // The last text set on the form becomes the caption, so it must be set before the form is
    // shown.
    if (kind_ == ControlKind::Form && on) system_.FormShown(text_);
}

class TextDialogs : public Dialogs {
  public:
    TextDialogs(TextConsole& console, std::unique_ptr<Dialogs> answer)
        : console_(console), answer_(std::move(answer)) {}
    void ShowMessage(DialogKind kind, const std::string& caption,
                     const std::string& text) override {
        // The console writes the box first; the further Dialogs, when given, then shows it as
        // well.
        console_.Message(kind, caption, text);
        if (answer_) answer_->ShowMessage(kind, caption, text);
    }
    void CloseAll() override {
        if (answer_) answer_->CloseAll();
    }

  private:
    TextConsole& console_;
    std::unique_ptr<Dialogs> answer_;
};

class TextScreen : public Screen {
  public:
    int PixelsPerInch() const override { return 96; }
};

}  // namespace

std::unique_ptr<WindowSystem> MakeTextWindowSystem(TextConsole& console,
                                                   TextFaceSettings settings) {
    return std::make_unique<TextWindowSystem>(console, settings);
}

std::unique_ptr<Dialogs> MakeTextDialogs(TextConsole& console, std::unique_ptr<Dialogs> answer) {
    return std::make_unique<TextDialogs>(console, std::move(answer));
}

std::unique_ptr<Screen> MakeTextScreen() {
    return std::make_unique<TextScreen>();
}

}  // namespace bw
