#pragma once
// Hooks through which everything the program shows, plays, opens and sends can be watched
// (the simulator's event log, tests). The program itself never writes a log line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw {

using PaintColor = std::uint32_t;  // 0x00BBGGRR

struct DeviceChange;

enum class DialogKind { Error, Information, Exception };
enum class PortAction { Open, Close, OpenFailed };

// Names for logs: "error", "information", "exception"; "open", "close", "open_failed".
const char* DialogKindName(DialogKind kind);
const char* PortActionName(PortAction action);

class EventObserver {
  public:
    virtual ~EventObserver() = default;
    virtual void OnWindow(const std::string& /*caption*/, int /*width*/, int /*height*/,
                          bool /*visible*/) {}
    virtual void OnBeep() {}
    virtual void OnDialog(DialogKind /*kind*/, const std::string& /*caption*/,
                          const std::string& /*text*/) {}
    // The box announced by OnDialog is on the screen and has the keyboard: from now on an
    // operator's key reaches it. Window systems that draw the box at once never send it.
    virtual void OnDialogReady(const std::string& /*caption*/) {}
    virtual void OnTone(const std::uint8_t* /*data*/, std::size_t /*size*/) {}
    virtual void OnLabel(const std::string& /*control*/, const std::string& /*text*/) {}
    virtual void OnProgress(const std::string& /*control*/, int /*position*/) {}
    virtual void OnFocus(const std::string& /*form*/) {}  // the window takes the input focus
    virtual void OnPanelColor(const std::string& /*control*/, PaintColor /*color*/) {}
    virtual void OnEnabled(const std::string& /*control*/, bool /*value*/) {}
    virtual void OnCombo(const std::vector<std::string>& /*items*/, int /*selected*/) {}
    // The port's events name the device they happen on, as the program names it ("\\.\COM5"):
    // several ports may be in use side by side.
    virtual void OnTestOpen(const std::string& /*device*/, bool /*ok*/) {}
    virtual void OnPort(PortAction /*action*/, const std::string& /*device*/) {}
    virtual void OnLine(const std::string& /*device*/, const std::string& /*name*/,
                        bool /*value*/) {}  // name: "DTR" / "RTS"
    virtual void OnTx(const std::string& /*device*/, const std::uint8_t* /*data*/,
                      std::size_t /*size*/) {}
    virtual void OnPortError(const std::string& /*device*/, const std::string& /*text*/) {}
    virtual void OnExit(int /*code*/) {}
    // A converter was plugged in or taken away (DeviceArrivals::Announce).
    virtual void OnDeviceChange(const DeviceChange& /*change*/) {}
};

// Tells the observers, once, that a box is on the screen with the keyboard: a box's modal
// loop asks it on every turn.
class DialogReadyNotice {
  public:
    explicit DialogReadyNotice(const std::string& caption) : caption_(caption) {}
    void Check(bool ready);

  private:
    const std::string& caption_;
    bool told_ = false;
};

// The observers currently attached (GUI thread only).
class Observers {
  public:
    static void Add(EventObserver* o);
    static void Remove(EventObserver* o);
    template <class F>
    static void Notify(F&& f) {
        // A copy: an observer may detach itself (or attach another) while being notified.
        const std::vector<EventObserver*> list = List();
        for (EventObserver* o : list) f(*o);
    }

  private:
    static std::vector<EventObserver*>& List();
};

}  // namespace bw
