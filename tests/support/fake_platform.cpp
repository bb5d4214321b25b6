/*
 * Test doubles for every platform service. Each records what it is asked and answers from fields
 * the test sets: peers that show nothing, dialogs answered at once, a registry and files held in
 * maps, a port probe over a set, and serial devices that never open. FakePlatform points a
 * Platform at its own members, installs it when constructed and reinstalls the earlier platform
 * when destroyed, so it must outlive every user of the installed services. RecordingObserver turns
 * each observer event into one text line, so a test can compare the whole sequence of events.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace bw::fake {

// The parent is ignored and every peer is a bare ControlPeer. The callbacks are kept so a test can
// later fire input through them.
std::unique_ptr<ControlPeer> NullWindowSystem::CreatePeer(ControlKind kind, ControlPeer*,
                                                          PeerCallbacks callbacks) {
    created.push_back({kind, std::move(callbacks)});
    return std::make_unique<ControlPeer>();
}

void RecordingDialogs::ShowMessage(DialogKind kind, const std::string& caption,
                                   const std::string& text) {
    // The entry is stored before while_open runs, so the callback sees it as the last entry in
    // shown. It runs inside ShowMessage, while the caller is still waiting on the dialog.
    shown.push_back({kind, caption, text});
    if (while_open) while_open(shown.back());
}

// ---- Registry ------------------------------------------------------------------------------

namespace {
// Lower-cases the path and strips its leading backslashes, so "\SOFTWARE\X" and "software\x" name
// the same key. Inner or trailing backslashes still make keys differ.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!s.empty() && s.front() == '\\') s.erase(s.begin());
    return s;
}
}  // namespace

// Returns a copy of the values. It is nullopt only for a key never made, and a key made by AddKey
// alone gives an empty vector.
std::optional<std::vector<RegValue>> MemoryRegistry::ReadKey(const std::string& path) const {
    auto it = keys_.find(Lower(path));
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

std::vector<RegValue>& MemoryRegistry::Key(const std::string& path) {
    // operator[] creates a missing key, which is how AddKey makes an empty one.
    return keys_[Lower(path)];
}

void MemoryRegistry::AddKey(const std::string& key) {
    Key(key);
}

void MemoryRegistry::SetString(const std::string& key, const std::string& name,
                               const std::string& value) {
    // REG_SZ data is the string's bytes plus a terminating zero, so "ab" becomes 3 bytes. Values
    // are appended, so setting one name twice stores two entries.
    RegValue v{name, REG_SZ, std::vector<std::uint8_t>(value.begin(), value.end())};
    v.data.push_back(0);
    Key(key).push_back(std::move(v));
}

void MemoryRegistry::SetDword(const std::string& key, const std::string& name,
                              std::uint32_t value) {
    RegValue v{name, REG_DWORD, {}};
    // Little-endian: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    Key(key).push_back(std::move(v));
}

// ---- Other services ------------------------------------------------------------------------

bool SetPortProbe::CanOpen(const std::string& path) {
    // Every probe is recorded, repeats included. Only an exact string match counts as openable.
    probed.push_back(path);
    return openable.count(path) > 0;
}

ExecutableVersion Version(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return {ExecutableVersion::State::kRead, {a, b, c, d}, kVersionLanguageGerman};
}

namespace {
class StringSource : public ByteSource {
  public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    int Next() override {
        // The cast to unsigned char keeps byte 0xFF as 255 rather than -1, which is reserved for
        // the end of the bytes.
        return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
    }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
};
}  // namespace

std::unique_ptr<ByteSource> MemoryFiles::OpenRead(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    // Each open reads its own copy of the contents from position 0. An unknown path gives nullptr.
    return std::make_unique<StringSource>(it->second);
}

void RecordingSound::PlayAsync(const std::uint8_t* wave, std::size_t size) {
    // Copies the wave, so the caller's buffer may go away afterwards.
    played.emplace_back(wave, wave + size);
}

std::unique_ptr<SerialDevice> NoSerialDevices::Open(const std::string& /*path*/,
                                                    const SerialSettings& /*settings*/) {
    // Every open fails with code 2 and a German "file not found" message, whatever the path.
    throw DeviceError(2, "Das System kann die angegebene Datei nicht finden.");
}

// ---- The platform --------------------------------------------------------------------------

FakePlatform::FakePlatform() : previous_(Services()) {
    // previous_ is taken in the initializer, before this install replaces it, so the destructor
    // can put it back.
    Install();
}

FakePlatform::~FakePlatform() {
    InstallPlatform(previous_);
}

// The Platform holds raw pointers into this object, which stay valid only while it lives. Copying
// is deleted for that reason.
Platform FakePlatform::Wiring() {
    Platform p;
    p.clock = clock.get();
    p.timeline = &timeline;
    p.windows = &windows;
    p.dialogs = &dialogs;
    p.screen = &screen;
    p.registry = &registry;
    p.devices = &devices;
    p.probe = &probe;
    p.version = &version;
    p.cwd = &cwd;
    p.files = &files;
    p.sound = &sound;
    p.process = &process;
    p.serial = &serial;
    return p;
}

void FakePlatform::Install() {
    InstallPlatform(Wiring());
}

// ---- The recording observer ----------------------------------------------------------------

namespace {
// Two upper-case hex digits per byte, with buf holding two digits plus the terminator. {0x0A,
// 0xFF} gives "0AFF", and no bytes give "".
std::string Hex(const std::uint8_t* data, std::size_t size) {
    std::string out;
    char buf[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        out += buf;
    }
    return out;
}
}  // namespace

void RecordingObserver::OnWindow(const std::string& caption, int width, int height, bool visible) {
    lines.push_back("window " + caption + " " + std::to_string(width) + "x" +
                    std::to_string(height) + (visible ? " visible" : " hidden"));
}

void RecordingObserver::OnDialog(DialogKind kind, const std::string& caption,
                                 const std::string& text) {
    lines.push_back(std::string("dialog ") + DialogKindName(kind) + " " + caption + ": " + text);
}

void RecordingObserver::OnTone(const std::uint8_t*, std::size_t size) {
    lines.push_back("tone " + std::to_string(size));
}

void RecordingObserver::OnLabel(const std::string& control, const std::string& text) {
    lines.push_back("label " + control + "=" + text);
}

void RecordingObserver::OnProgress(const std::string& control, int position) {
    lines.push_back("progress " + control + "=" + std::to_string(position));
}

void RecordingObserver::OnPanelColor(const std::string& control, PaintColor color) {
    char buf[16];
    // The colour prints as six upper-case hex digits, zero-padded.
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(color));
    lines.push_back("panel " + control + "=" + buf);
}

void RecordingObserver::OnEnabled(const std::string& control, bool value) {
    lines.push_back("enabled " + control + "=" + (value ? "1" : "0"));
}

void RecordingObserver::OnCombo(const std::vector<std::string>& items, int selected) {
    std::string list;
    // Items are joined with commas and no trailing comma. An empty list gives "combo [] n".
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    lines.push_back("combo [" + list + "] " + std::to_string(selected));
}

void RecordingObserver::OnTestOpen(const std::string& device, bool ok) {
    lines.push_back("test_open " + device + (ok ? " ok" : " failed"));
}

void RecordingObserver::OnPort(PortAction action, const std::string& device) {
    // Any action other than Open or Close is written as open_failed.
    const char* name = action == PortAction::Open    ? "open"
                       : action == PortAction::Close ? "close"
                                                     : "open_failed";
    lines.push_back(std::string("port ") + name + " " + device);
}

// The port's own events leave out its device: the tests here use one port.
void RecordingObserver::OnLine(const std::string&, const std::string& name, bool value) {
    lines.push_back("line " + name + "=" + (value ? "1" : "0"));
}

void RecordingObserver::OnTx(const std::string&, const std::uint8_t* data, std::size_t size) {
    // The bytes are written as one hex string, for example "tx B070".
    lines.push_back("tx " + Hex(data, size));
}

void RecordingObserver::OnPortError(const std::string&, const std::string& text) {
    lines.push_back("port_error " + text);
}

void RecordingObserver::OnExit(int code) {
    lines.push_back("exit " + std::to_string(code));
}

}  // namespace bw::fake
