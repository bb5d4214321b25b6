#pragma once
// The event log: everything the program shows, plays, opens and sends, one JSON object per
// event, with "t" in milliseconds since the log's origin (the simulator: the main window's
// construction; the real program: its start). It watches the platform through the observer
// hooks; the program itself writes no log line. It needs nothing of the simulator, so the
// real program links it too (library bw_event_log).

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/observer.h"

namespace bw {

class EventLog : public EventObserver {
  public:
    // Each event is also written to `out` as one line, when given.
    EventLog(const Clock& clock, std::ostream* out);

    void SetOrigin(double t) { origin_ = t; }
    double Time() const;  // now, in the log's time
    bool SawWindow() const { return saw_window_; }
    std::optional<int> ExitCode() const { return exit_code_; }
    const std::vector<nlohmann::json>& Events() const { return events_; }

    // The last line, at log time `t`: how the run ended and what the board holds (its
    // summary, as BoardSummary gives it); with `boards` (an object of summaries by port name)
    // also what every board of the PC holds.
    void End(double t, const std::string& state, const nlohmann::ordered_json& board,
             const nlohmann::ordered_json& boards = nullptr);
    // What `--list` printed: one entry per converter line, without the heading.
    void List(const std::vector<std::string>& converters);

    void OnWindow(const std::string& caption, int width, int height, bool visible) override;
    void OnBeep() override;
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
    void OnDeviceChange(const DeviceChange& change) override;

  private:
    using Event = nlohmann::ordered_json;
    Event Make(const char* name) const;
    // An event of one port, with the port's name ("port") last.
    void AddForPort(Event& e, const std::string& device);
    // An event of a control: of a bench row's with the row's port ("port") last.
    void AddForRow(Event& e, const std::string& control);
    void Add(const Event& e);

    const Clock& clock_;
    std::ostream* out_;
    double origin_ = 0;
    bool saw_window_ = false;
    std::optional<int> exit_code_;
    std::vector<nlohmann::json> events_;
};

// The port a device name stands for: "\\.\COM5" -> "COM5"; other names as they are.
std::string PortOfDevice(const std::string& device);

// "clGreen", "clLime", "clBtnFace", or "$00BBGGRR" for any other colour.
std::string ColorName(PaintColor color);

}  // namespace bw
