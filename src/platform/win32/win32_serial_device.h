#pragma once
// One serial device opened through the Win32 communications API, with overlapped I/O: the
// data path and modem lines run on the caller's thread; a watch thread waits in
// WaitCommEvent for modem-line changes, line errors and breaks.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_watch.h"
#include "win32_api.h"
#include "win32_serial_calls.h"

namespace bw {
class Clock;
}

namespace bw::win32 {

// What the caller's thread and the watch thread share: the handle (closed under the mutex,
// so the watch never uses a closed one) and the line errors not yet taken.
struct LineState : WatchFlags {
    explicit LineState(std::shared_ptr<CommCalls> c)
        : calls(std::move(c)), stop_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~LineState() { CloseHandle(stop_event); }
    LineState(const LineState&) = delete;
    LineState& operator=(const LineState&) = delete;
    std::shared_ptr<CommCalls> calls;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::uint32_t pending_errors = 0;  // LineErrorBits
    HANDLE stop_event;                 // set: the watch ends
};

// The line errors that ClearCommError reports (as LineErrorBits); adds them to the pending
// ones. Fills `status` when given. Throws DeviceError.
std::uint32_t CollectLineErrors(LineState& state, COMSTAT* status);
// The watch thread's body.
void WatchLine(std::shared_ptr<LineState> state, WatchSink sink);
DeviceError LastDeviceError();
// Forgets a request that the driver has not completed although it was cancelled: the
// driver may still write into its OVERLAPPED and buffer, so they are never freed.
template <class T>
void LetGo(std::unique_ptr<T>& request) {
    static_cast<void>(request.release());
}
// The device has gone when the driver answers with one of the codes an unplugged converter
// gives (or access was withdrawn); `vanished` says so.
DeviceError DeviceErrorOf(DWORD code);

// How long an opening refused with "access denied" is tried again, and how often. The
// converter's driver may refuse a new opening for a moment after the test opening has closed
// its handle (its close work, its serial enumerator); another program that holds the port
// is refused the same way, and then it is reported after this time.
inline constexpr double kAccessDeniedRetryMs = 500;
inline constexpr double kAccessDeniedStepMs = 20;

// Opens `path` through `calls`; throws DeviceError when it cannot be opened.
HANDLE OpenDevice(CommCalls& calls, const std::string& path, Clock& clock);

// One write in flight: its own buffer and OVERLAPPED, which must live until it completes.
struct PendingWrite {
    std::vector<std::uint8_t> bytes;
    OVERLAPPED overlapped{};
};

// The read of one byte, likewise.
struct PendingRead {
    PendingRead() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~PendingRead() { CloseHandle(overlapped.hEvent); }
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;
    std::uint8_t byte = 0;
    OVERLAPPED overlapped{};
};

class Win32SerialDevice : public SerialDevice {
  public:
    // `clock` (outliving the device) tells when written bytes have left the wire; null: a
    // real clock of its own.
    Win32SerialDevice(HANDLE handle, int baud, int bits_per_byte,
                      std::shared_ptr<CommCalls> calls = SystemCommCalls(), Clock* clock = nullptr);
    ~Win32SerialDevice() override;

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
    HANDLE Handle() const;      // throws when closed
    void Reap();                // forgets the writes that have completed; throws on a failed one
    std::size_t DriverQueue();  // bytes the driver holds unsent (COMSTAT.cbOutQue)
    // Waits for the pending read; false when the read is to be started again.
    bool AwaitRead(HANDLE h);
    // Ends the pending read, at most kCancelWaitMs, and throws `failure`.
    [[noreturn]] void AbandonRead(HANDLE h, const DeviceError& failure);

    std::shared_ptr<LineState> state_;
    CommCalls& calls_;
    std::deque<std::unique_ptr<PendingWrite>> writes_;
    std::unique_ptr<PendingRead> read_;
    double byte_ms_;
    Clock& clock_;
    // When the last byte handed to the driver will have left the wire. A converter's driver
    // completes a write once the chip's FIFO has the bytes, well before that.
    double wire_free_at_ = 0;
    WatchThread watch_;
};

}  // namespace bw::win32
