#pragma once
// A serial device whose behaviour the test scripts: input bytes, modem lines, line errors,
// a stalled or failed line. Its state outlives the device, so the test can look at it after
// the port has closed. Waits advance the platform's virtual clock.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_device.h"

namespace bw::test {

struct DeviceScript {
    // Scripted behaviour.
    std::deque<std::uint8_t> input;
    std::uint32_t lines = 0;             // ModemBits
    std::uint32_t line_errors = 0;       // LineErrorBits, taken once
    bool stalled = false;                // written bytes never leave the wire
    std::optional<DeviceError> failure;  // every call fails with it (PurgeInput, Close: nothing)
    std::optional<DeviceError> modem_failure;  // only the modem calls fail (a pty)
    std::optional<DeviceError> watch_failure;  // the line cannot be watched
    double byte_ms = 10.0 / 9600 * 1000;

    // What happened.
    std::vector<std::string> calls;  // "write 41", "wait 1000", "dtr 1", "watch", ...
    std::vector<std::uint8_t> written;
    double output_done_at = 0;  // when the last queued byte leaves the wire
    WatchSink sink;
    bool watching = false;
    bool closed = false;
};

// A watch event as a device reports it.
inline WatchEvent Event(WatchEvent::Kind kind, std::uint32_t changed = 0, int code = 0,
                        bool vanished = false, std::string text = "") {
    return WatchEvent{kind, changed, code, vanished, std::move(text)};
}

class ScriptedDevice : public SerialDevice {
  public:
    explicit ScriptedDevice(std::shared_ptr<DeviceScript> s) : s_(std::move(s)) {}
    void Write(const std::uint8_t* data, std::size_t size) override;
    bool WaitWritten(double slack_ms) override;
    bool OutputPending() override;
    std::size_t InputCount() override;
    std::uint8_t ReadByte() override;
    void PurgeInput() override;
    void SetModemLine(ModemLine line, bool on) override;
    std::uint32_t ModemStatus() override;
    std::uint32_t TakeLineErrors() override;
    void StartWatch(WatchSink sink) override;
    void StopWatch() override;
    void Close() override;

  private:
    void ThrowIfFailed();
    std::shared_ptr<DeviceScript> s_;
};

// Opens a ScriptedDevice on `script` (a fresh script for each opening if `fresh` is set).
class ScriptedDevices : public SerialDevices {
  public:
    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override;
    std::shared_ptr<DeviceScript> script = std::make_shared<DeviceScript>();
    std::optional<DeviceError> open_error;
    std::vector<std::string> opened;
    SerialSettings last_settings;
};

}  // namespace bw::test
