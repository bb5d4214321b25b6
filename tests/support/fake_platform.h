#pragma once
// A complete platform for tests: virtual clock, no window toolkit, dialogs answered at once,
// and in-memory operating-system services. Constructing a FakePlatform installs it;
// destroying it puts back the platform that was installed before.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/observer.h"
#include "platform/platform.h"

namespace bw::fake {

// Native peers that show nothing; native events never arrive.
class NullWindowSystem : public WindowSystem {
  public:
    std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* parent,
                                            PeerCallbacks callbacks) override;
    void ProcessNativeEvents() override {}
    void WaitNativeEvents(double /*max_ms*/) override {}
    void Wake() override {}
    // Every peer created, in order, with the callbacks it was given (to simulate input).
    struct Created {
        ControlKind kind;
        PeerCallbacks callbacks;
    };
    std::vector<Created> created;
};

// Records every dialog and answers it at once (or runs `while_open` first, to act while the
// dialog is modal).
class RecordingDialogs : public Dialogs {
  public:
    struct Shown {
        DialogKind kind;
        std::string caption;
        std::string text;
    };
    void ShowMessage(DialogKind kind, const std::string& caption, const std::string& text) override;
    void CloseAll() override { ++close_all_calls; }

    std::vector<Shown> shown;
    std::function<void(const Shown&)> while_open;
    int close_all_calls = 0;
};

class FixedScreen : public Screen {
  public:
    explicit FixedScreen(int ppi = 96) : ppi(ppi) {}
    int PixelsPerInch() const override { return ppi; }
    int ppi;
};

// HKEY_LOCAL_MACHINE in memory; key paths compare case-insensitively.
class MemoryRegistry : public Registry {
  public:
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override;
    void SetString(const std::string& key, const std::string& name, const std::string& value);
    void SetDword(const std::string& key, const std::string& name, std::uint32_t value);
    void AddKey(const std::string& key);

  private:
    std::vector<RegValue>& Key(const std::string& path);
    std::map<std::string, std::vector<RegValue>> keys_;  // by lower-case path
};

class ListDeviceNamespace : public DeviceNamespace {
  public:
    std::optional<std::vector<std::string>> Names() const override { return names; }
    std::optional<std::vector<std::string>> names = std::vector<std::string>{};
};

// Test-opens exactly the device paths in `openable`; records every probe.
class SetPortProbe : public PortProbe {
  public:
    bool CanOpen(const std::string& path) override;
    std::set<std::string> openable;
    std::vector<std::string> probed;
};

class FixedVersionInfo : public VersionInfo {
  public:
    ExecutableVersion Read() const override { return value; }
    ExecutableVersion value;  // none
};
// File version a.b.c.d, read, in German.
ExecutableVersion Version(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);

class FixedWorkingDirectory : public WorkingDirectory {
  public:
    std::optional<std::string> Current() const override { return dir; }
    std::optional<std::string> dir = std::string("C:\\Flash");
};

// Files as byte strings, by exact path.
class MemoryFiles : public Files {
  public:
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override;
    char PathSeparator() const override { return separator; }
    std::map<std::string, std::string> files;
    char separator = '\\';
};

class RecordingSound : public Sound {
  public:
    void PlayAsync(const std::uint8_t* wave, std::size_t size) override;
    void Beep() override { ++beeps; }
    std::vector<std::vector<std::uint8_t>> played;
    int beeps = 0;
};

class FixedProcess : public ProcessControl {
  public:
    std::string ExecutablePath() const override { return path; }
    void RaisePriority() override { ++raised; }
    void RestorePriority() override { ++restored; }
    std::string path = "C:\\Flash\\Brennwerk.exe";
    int raised = 0, restored = 0;
};

// No serial device exists.
class NoSerialDevices : public SerialDevices {
  public:
    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override;
};

struct FakePlatform {
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    Platform Wiring();  // the services below as a Platform
    void Install();     // installs Wiring() (the constructor does this)

    std::unique_ptr<Clock> clock = MakeVirtualClock();
    Timeline timeline{*clock};
    NullWindowSystem windows;
    RecordingDialogs dialogs;
    FixedScreen screen;
    MemoryRegistry registry;
    ListDeviceNamespace devices;
    SetPortProbe probe;
    FixedVersionInfo version;
    FixedWorkingDirectory cwd;
    MemoryFiles files;
    RecordingSound sound;
    FixedProcess process;
    NoSerialDevices serial;

  private:
    Platform previous_;
};

// Writes every observer event as one line of text, for compact expectations in tests:
// "label statusLabel=Connect", "enabled SuchenButton=0", "dialog error Fehler: text", ...
class RecordingObserver : public EventObserver {
  public:
    RecordingObserver() { Observers::Add(this); }
    ~RecordingObserver() override { Observers::Remove(this); }
    RecordingObserver(const RecordingObserver&) = delete;
    RecordingObserver& operator=(const RecordingObserver&) = delete;

    void OnWindow(const std::string& caption, int width, int height, bool visible) override;
    void OnBeep() override { lines.push_back("beep"); }
    void OnDialog(DialogKind kind, const std::string& caption, const std::string& text) override;
    void OnTone(const std::uint8_t* data, std::size_t size) override;
    void OnLabel(const std::string& control, const std::string& text) override;
    void OnProgress(const std::string& control, int position) override;
    void OnPanelColor(const std::string& control, PaintColor color) override;
    void OnEnabled(const std::string& control, bool value) override;
    void OnCombo(const std::vector<std::string>& items, int selected) override;
    void OnTestOpen(const std::string& device, bool ok) override;
    void OnPort(PortAction action, const std::string& device) override;
    void OnLine(const std::string& device, const std::string& name, bool value) override;
    void OnTx(const std::string& device, const std::uint8_t* data, std::size_t size) override;
    void OnPortError(const std::string& device, const std::string& text) override;
    void OnExit(int code) override;

    std::vector<std::string> lines;
};

}  // namespace bw::fake
