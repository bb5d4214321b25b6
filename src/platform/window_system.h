#pragma once
// What a window toolkit backend provides: native peers for the controls, the screen's
// density, native event processing, and modal message dialogs. Qt implements it on Linux;
// a native Win32 implementation can take its place without touching the program.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "observer.h"

namespace bw {

enum class ControlKind { Form, Label, Panel, ProgressBar, ComboBox, Button, GroupBox };

struct FontSpec {
    std::string name = "MS Sans Serif";
    int height = -11;  // negative: character height in pixels at 96 ppi, as in the layout
    bool bold = false;
};

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The native side of one control. Positions and sizes are in device pixels, already scaled.
// Every setter may be ignored by a backend that has nothing to show.
class ControlPeer {
  public:
    virtual ~ControlPeer() = default;
    virtual void SetBounds(const PixelRect& /*r*/) {}
    virtual void SetText(const std::string& /*text*/) {}  // caption, label text, combo display text
    virtual void SetFont(const FontSpec& /*font*/) {}
    virtual void SetEnabled(bool /*on*/) {}
    virtual void SetVisible(bool /*on*/) {}
    virtual void SetColor(PaintColor /*color*/) {}
    virtual void SetPosition(int /*pos*/) {}                             // progress bar
    virtual void SetItems(const std::vector<std::string>& /*items*/) {}  // combo box
    virtual void SetItemIndex(int /*index*/) {}                          // combo box, -1: none
    virtual void Repaint() {}
    virtual void SetFocus() {}
    // Form only: outer size including border and title bar, and centring on the screen.
    virtual void SetOuterSize(int /*width*/, int /*height*/) {}
    virtual void Center() {}
};

// A bench row's control is named "<name>@<port>": the port of its row ("" for the window's own
// controls) and its name within the row.
inline std::string RowPortOf(const std::string& control) {
    const std::size_t at = control.find('@');
    return at == std::string::npos ? std::string() : control.substr(at + 1);
}
inline std::string RowControlOf(const std::string& control) {
    return control.substr(0, control.find('@'));
}

// The parts of a bench row, by name.
inline constexpr const char* kRowTitle = "rowTitle";        // port and serial number
inline constexpr const char* kRowStatus = "statusLabel";    // the stage, then the outcome's text
inline constexpr const char* kRowProgress = "ProgressBar";  // the run's progress
inline constexpr const char* kRowOutcome = "OutcomePanel";  // lime: succeeded; red: failed

// Operator input coming from the native side. Called on the GUI thread.
struct PeerCallbacks {
    // The control's component name: a bench row's controls end in "@" and the row's port
    // ("statusLabel@COM5"), by which a backend can tell the rows apart.
    std::string name;
    std::function<void()> clicked;                 // button
    std::function<void(int index)> picked;         // combo box, operator's choice only
    std::function<void()> close_requested;         // form's close box
    std::function<void(int ppi)> density_changed;  // form: now on a screen of this density
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* parent,
                                                    PeerCallbacks callbacks) = 0;
    // Handles every native event that is waiting; never blocks.
    virtual void ProcessNativeEvents() = 0;
    // Blocks until a native event arrives, Wake() is called, or `max_ms` has passed.
    virtual void WaitNativeEvents(double max_ms) = 0;
    // Thread-safe: makes a running WaitNativeEvents return.
    virtual void Wake() = 0;
    // The message loop has handled everything and is about to wait for what comes next. A
    // backend with no operator behind it may act for one now; true: it did (the loop looks
    // again before it waits).
    virtual bool ActWhileIdle() { return false; }
};

// Modal message dialogs (a separate service so a simulated operator can answer them).
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Shows a modal dialog with one OK button and returns when it has been closed.
    virtual void ShowMessage(DialogKind kind, const std::string& caption,
                             const std::string& text) = 0;
    // Closes every open modal dialog (used when the process is ending).
    virtual void CloseAll() {}
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual int PixelsPerInch() const = 0;
};

}  // namespace bw
