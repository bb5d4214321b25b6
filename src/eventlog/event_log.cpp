/*
 * Turns the platform's observer callbacks into JSON events. Each event starts with its log time
 * and name, is written as one line to the optional stream, and is kept parsed in memory.
 * Port-related events get the port name appended last through AddForPort or AddForRow, and the
 * only labels logged are rows' status labels. Whether a window was seen and the exit code are
 * remembered for the caller.
 */
#include "eventlog/event_log.h"

#include <cmath>
#include <cstdio>

#include "eventlog/bytes.h"
#include "eventlog/sha256.h"
#include "platform/controls.h"
#include "platform/device_arrivals.h"

namespace bw {
namespace {

// Only the stage text is a "label" of the log; the window's fixed caption is not.
constexpr const char* kStatusLabel = "statusLabel";
// The prefixes before a port's name in its device: Windows' (and the simulated PC's), Linux's.
constexpr std::string_view kDevicePrefixes[] = {"\\\\.\\", "/dev/"};

}  // namespace

// Only the first matching prefix is stripped, so "/dev/ttyUSB0" gives "ttyUSB0"; a name with
// neither prefix comes back unchanged.
std::string PortOfDevice(const std::string& device) {
    for (const std::string_view prefix : kDevicePrefixes)
        if (device.starts_with(prefix)) return device.substr(prefix.size());
    return device;
}

std::string ColorName(PaintColor color) {
    if (color == clGreen) return "clGreen";
    if (color == clLime) return "clLime";
    if (color == clBtnFace) return "clBtnFace";
    char text[16];
    // Any other colour is printed as "$" and eight upper-case hex digits, so 255 becomes
    // "$000000FF".
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
    return text;
}

EventLog::EventLog(const Clock& clock, std::ostream* out) : clock_(clock), out_(out) {}

double EventLog::Time() const {
    // Rounded to the microsecond: the wire's fractions stay, the floating-point noise goes.
    return std::round((clock_.Now() - origin_) * 1000.0) / 1000.0;
}

EventLog::Event EventLog::Make(const char* name) const {
    Event e;
    // Inserting "t" and "ev" first puts them at the front of every line, because ordered_json
    // keeps insertion order.
    e["t"] = Time();
    e["ev"] = name;
    return e;
}

void EventLog::Add(const Event& e) {
    // Texts that are not valid UTF-8 are still logged, with U+FFFD in place of bad bytes.
    std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Flushing after each line leaves the stream complete up to the last event even if the process
    // ends right after.
    if (out_) *out_ << line << '\n' << std::flush;
    // The kept copy is reparsed from the dumped text, so it carries the same replacement
    // characters, but in nlohmann::json's sorted key order.
    events_.push_back(nlohmann::json::parse(line));
}

void EventLog::AddForPort(Event& e, const std::string& device) {
    e["port"] = PortOfDevice(device);
    Add(e);
}

void EventLog::AddForRow(Event& e, const std::string& control) {
    // A control that belongs to no bench row yields an empty port and is logged without one.
    if (const std::string port = RowPortOf(control); !port.empty()) e["port"] = port;
    Add(e);
}

void EventLog::End(double t, const std::string& state, const nlohmann::ordered_json& board,
                   const nlohmann::ordered_json& boards) {
    Event e = Make("end");
    // Overwriting the time Make stamped keeps "t" in its first place.
    e["t"] = t;
    e["state"] = state;
    e["board"] = board;
    // boards defaults to null, which leaves the key out.
    if (!boards.is_null()) e["boards"] = boards;
    Add(e);
}

void EventLog::OnWindow(const std::string& caption, int width, int height, bool visible) {
    // Set for any window event, visible or not, so SawWindow reports that one was shown at all.
    saw_window_ = true;
    Event e = Make("window");
    e["caption"] = caption;
    e["width"] = width;
    e["height"] = height;
    e["visible"] = visible;
    Add(e);
}

void EventLog::OnBeep() {
    Add(Make("beep"));
}

void EventLog::OnDialog(DialogKind kind, const std::string& caption, const std::string& text) {
    Event e = Make("dialog");
    e["type"] = DialogKindName(kind);
    e["caption"] = caption;
    e["text"] = text;
    Add(e);
}

void EventLog::OnTone(const std::uint8_t* data, std::size_t size) {
    Event e = Make("tone");
    e["bytes"] = size;
    // Only the size and the digest of the tone are logged, not its bytes.
    e["sha256"] = Sha256Hex(data, size);
    Add(e);
}

void EventLog::OnLabel(const std::string& control, const std::string& text) {
    // Labels of any other control are not logged.
    if (RowControlOf(control) != kStatusLabel) return;
    Event e = Make("label");
    e["text"] = text;
    AddForRow(e, control);
}

void EventLog::OnProgress(const std::string& control, int position) {
    Event e = Make("progress");
    e["pos"] = position;
    AddForRow(e, control);
}

void EventLog::OnPanelColor(const std::string& control, PaintColor color) {
    Event e = Make("panel");
    e["name"] = RowControlOf(control);
    e["color"] = ColorName(color);
    AddForRow(e, control);
}

void EventLog::OnEnabled(const std::string& control, bool value) {
    Event e = Make("enabled");
    // Logged with the full control name and no port, unlike the row events.
    e["control"] = control;
    e["value"] = value;
    Add(e);
}

void EventLog::OnCombo(const std::vector<std::string>& items, int selected) {
    Event e = Make("combo");
    e["items"] = items;
    e["selected"] = selected;
    Add(e);
}

void EventLog::OnTestOpen(const std::string& device, bool ok) {
    Event e = Make("test_open");
    e["device"] = device;
    e["ok"] = ok;
    AddForPort(e, device);
}

void EventLog::OnPort(PortAction action, const std::string& device) {
    Event e = Make("port");
    e["action"] = PortActionName(action);
    e["device"] = device;
    AddForPort(e, device);
}

void EventLog::OnLine(const std::string& device, const std::string& name, bool value) {
    Event e = Make("line");
    e["name"] = name;
    e["value"] = value;
    AddForPort(e, device);
}

void EventLog::OnTx(const std::string& device, const std::uint8_t* data, std::size_t size) {
    Event e = Make("tx");
    e["hex"] = ToHex(data, size);
    AddForPort(e, device);
}

void EventLog::OnPortError(const std::string& device, const std::string& text) {
    Event e = Make("port_error");
    e["text"] = text;
    AddForPort(e, device);
}

void EventLog::List(const std::vector<std::string>& converters) {
    Event e = Make("list");
    e["converters"] = converters;
    Add(e);
}

void EventLog::OnExit(int code) {
    exit_code_ = code;
    Event e = Make("exit");
    e["code"] = code;
    Add(e);
}

void EventLog::OnDeviceChange(const DeviceChange& change) {
    // The event's name comes from the change's kind, and the serial appears only when it is known.
    Event e = Make(DeviceChangeName(change.kind));
    e["port"] = change.port;
    if (!change.serial.empty()) e["serial"] = change.serial;
    Add(e);
}

}  // namespace bw
