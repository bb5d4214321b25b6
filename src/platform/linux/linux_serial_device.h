#pragma once
// One serial device opened through termios. Data path and modem lines run on the caller's
// thread; a watch thread polls the line every 10 ms for modem-line changes, line errors
// and the device's disappearance.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_watch.h"
#include "platform/serial_device.h"

namespace bw {

class Clock;
class TtyCalls;
class UucpLock;

// What the caller's thread and the watch thread share: the descriptor (closed under the
// mutex, so the watch never uses a closed one) and the counters of the line.
struct LineState : WatchFlags {
    std::shared_ptr<TtyCalls> calls;
    int fd = -1;
    // Driver counters of line errors and modem-line changes, as last seen.
    bool counters_supported = true;
    std::uint32_t errors_seen[5] = {};   // frame, overrun, parity, break, buffer overrun
    std::uint32_t changes_seen[4] = {};  // cts, dsr, ring, dcd
    bool lines_supported = true;
    int lines_seen = 0;
    std::uint32_t pending_errors = 0;  // LineErrorBits not yet taken
    std::condition_variable wake;      // ends the watch thread's wait between two looks
};

class LinuxSerialDevice : public SerialDevice {
  public:
    // Takes over an open descriptor of a configured tty and the port's lock file, which it
    // gives up when it closes. `clock` outlives the device.
    LinuxSerialDevice(int fd, int baud, int bits_per_byte, std::shared_ptr<TtyCalls> calls,
                      Clock& clock, std::unique_ptr<UucpLock> port_lock = nullptr);
    ~LinuxSerialDevice() override;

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
    bool SetLowLatency(bool on) override;
    void Close() override;

  private:
    int Fd() const;  // throws when closed
    void Flush();    // hands unsent bytes to the driver as far as it takes them
    std::size_t DriverQueue();
    bool TransmitterEmpty();  // the converter's own transmitter, where its driver tells
    // Whether the driver's report says the transmitter is empty as of a moment after the chip
    // took the last bytes handed to the driver, or the chip, asked itself, says so.
    bool ReportedEmptySinceHandover(unsigned int lsr);
    // How old the chip's status report can be: its latency timer.
    void ReadReportAge();
    // Output stuck in the driver at closing: close() would not wait for it.
    void SkipClosingWait();
    // Writes the driver's low-latency flag (TIOCSSERIAL), telling in `found` how it was;
    // false when the driver has none or refuses.
    bool WriteLowLatency(bool on, bool* found = nullptr);

    std::shared_ptr<LineState> state_;
    std::vector<std::uint8_t> unsent_;  // written by the program, not yet taken by the driver
    double byte_ms_;
    Clock& clock_;
    // When the last byte the driver has taken will have left the wire. A converter's driver
    // reports its queue empty once the chip's FIFO has the bytes, well before that.
    double wire_free_at_ = 0;
    WatchThread watch_;
    std::unique_ptr<UucpLock> lock_;
    // The driver's low-latency flag as the device found it, once the program has changed it.
    std::optional<bool> low_latency_found_;
    bool lsr_supported_ = true;
    // The chip sends its status (transmitter empty or not) at least once per latency period,
    // so the driver's copy of it can be that old.
    double report_age_ms_ = 0;
    // Whether the driver's queue has been seen empty since it last took bytes, and from when
    // its report is then surely of a moment after the chip took them.
    bool queue_seen_empty_ = true;
    double report_fresh_from_ = 0;
};

// Starts the watch thread (counted by RunningLineWatches until it is done).
std::thread StartWatchThread(std::shared_ptr<LineState> state, WatchSink sink);
void WatchLine(std::shared_ptr<LineState> state, WatchSink sink);
// Reads the driver's counters (under the state's mutex): adds new line errors to the
// pending ones and returns their bits; `changed` receives the ModemBits that changed.
std::uint32_t PollCounters(LineState& state, std::uint32_t* changed);
// Takes the counters and lines as they are now as the starting point (under the mutex).
void BaselineCounters(LineState& state);
// Applies the settings as a raw line without flow control that drops DTR and RTS when it
// closes (HUPCL); throws DeviceError.
void ConfigureLine(TtyCalls& calls, int fd, const SerialSettings& settings);

}  // namespace bw
