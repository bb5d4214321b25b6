#pragma once
// One opened serial device, as the serial-port component drives it. Backends: the Linux
// termios layer and the simulator's wire. Every call throws DeviceError when it fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace bw {

struct DeviceError : std::runtime_error {
    DeviceError(int code, const std::string& text, bool vanished = false)
        : std::runtime_error(text), code(code), vanished(vanished) {}
    int code;       // the system's error number
    bool vanished;  // the device is gone or access was withdrawn ("access denied", EIO, ENODEV)
};

enum class ModemLine { DTR, RTS };

// Input lines, as bits: CTS 0, DSR 1, RING 2, RLSD (DCD) 3.
enum ModemBits : std::uint32_t { kCts = 1, kDsr = 2, kRing = 4, kRlsd = 8 };

// The ModemBits set in a system's word of line states, given the system's own bits for CTS,
// DSR, RING and RLSD.
constexpr std::uint32_t ModemBitsOf(unsigned lines, unsigned cts, unsigned dsr, unsigned ring,
                                    unsigned rlsd) {
    return ((lines & cts) ? kCts : 0u) | ((lines & dsr) ? kDsr : 0u) |
           ((lines & ring) ? kRing : 0u) | ((lines & rlsd) ? kRlsd : 0u);
}

// Line errors, as bits.
enum LineErrorBits : std::uint32_t {
    kLeBreak = 1 << 0,
    kLeFrame = 1 << 1,
    kLeOverrun = 1 << 2,
    kLeParity = 1 << 3,
    kLeRxOverflow = 1 << 4,
};

struct SerialSettings {
    int baud = 9600;
    int data_bits = 8;
    int stop_bits = 1;
    bool parity = false;
    std::size_t input_queue = 64000;
    std::size_t output_queue = 2048;
};

// What the background watch of the line reports.
struct WatchEvent {
    enum Kind { ModemChange, LineError, Failure } kind;
    std::uint32_t changed = 0;  // ModemChange: the ModemBits that changed
    int code = 0;               // Failure: the system's error number
    bool vanished = false;      // Failure: the device is gone
    std::string text;           // Failure: the system's text
};
using WatchSink = std::function<void(const WatchEvent&)>;

class SerialDevice {
  public:
    virtual ~SerialDevice() = default;
    // Queues bytes for sending and returns at once.
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    // Waits until every written byte has left the wire, at most the wire time of the bytes
    // still queued plus `slack_ms`; returns false if bytes are still pending then.
    virtual bool WaitWritten(double slack_ms) = 0;
    virtual bool OutputPending() = 0;
    virtual std::size_t InputCount() = 0;
    // Returns the next input byte, waiting until one has arrived.
    virtual std::uint8_t ReadByte() = 0;
    // Discards waiting input. Does nothing on a device that has failed.
    virtual void PurgeInput() = 0;
    virtual void SetModemLine(ModemLine line, bool on) = 0;
    virtual std::uint32_t ModemStatus() = 0;  // ModemBits
    // Line errors that happened since the last call (LineErrorBits), cleared by the call.
    virtual std::uint32_t TakeLineErrors() = 0;
    // Starts watching the line; `sink` may be called from another thread. The watch stops
    // by itself after reporting a Failure.
    virtual void StartWatch(WatchSink sink) = 0;
    virtual void StopWatch() = 0;
    // Asks the driver to hand each input byte over at once instead of collecting input for a
    // while (a USB converter's latency timer). True when the driver took it; never throws.
    // The device puts the driver's own setting back when it closes. Backends whose driver
    // has no such setting, or keeps it as the user's (Windows: the converter driver's
    // latency timer in the port's advanced settings), keep this default.
    virtual bool SetLowLatency(bool /*on*/) { return false; }
    virtual void Close() = 0;  // never throws
};

class SerialDevices {
  public:
    virtual ~SerialDevices() = default;
    // The device the system opens for a port as the port list names it: "\\.\COM5" on
    // Windows (the form that reaches ports numbered 10 and above too), "/dev/ttyUSB0" on Linux.
    virtual std::string DevicePathOf(const std::string& port_name) const {
        return "\\\\.\\" + port_name;
    }
    // Opens the device for exclusive reading and writing, with `settings`, DTR and RTS off,
    // both queues empty. `path` is a device as DevicePathOf names it.
    virtual std::unique_ptr<SerialDevice> Open(const std::string& path,
                                               const SerialSettings& settings) = 0;
};

}  // namespace bw
