#pragma once
// One serial device opened through the Win32 communications API, with overlapped I/O: the
// data path and modem lines run on the caller's thread; a watch thread waits in
// WaitCommEvent for modem-line changes, line errors and breaks.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "win32_api.h"

namespace bw::win32 {

// What the caller's thread and the watch thread share: the handle (closed under the mutex,
// so the watch never uses a closed one) and the line errors not yet taken.
struct LineState {
    LineState() : stop_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~LineState() { CloseHandle(stop_event); }
    LineState(const LineState&) = delete;
    LineState& operator=(const LineState&) = delete;
    std::mutex mutex;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::uint32_t pending_errors = 0;  // LineErrorBits
    HANDLE stop_event;                 // set: the watch ends
    bool stop = false;
    bool in_sink = false;
};

// The line errors that ClearCommError reports (as LineErrorBits); adds them to the pending
// ones. Fills `status` when given. Throws DeviceError.
std::uint32_t CollectLineErrors(LineState& state, COMSTAT* status);
// The watch thread's body.
void WatchLine(std::shared_ptr<LineState> state, WatchSink sink);
DeviceError LastDeviceError();
DeviceError DeviceErrorOf(DWORD code);

// One write in flight: its own buffer and OVERLAPPED, which must live until it completes.
struct PendingWrite {
    std::vector<std::uint8_t> bytes;
    OVERLAPPED overlapped{};
};

class Win32SerialDevice : public SerialDevice {
  public:
    Win32SerialDevice(HANDLE handle, int baud, int bits_per_byte);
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
    HANDLE Handle() const;  // throws when closed
    void Reap();            // forgets the writes that have completed; throws on a failed one
    std::size_t BytesInFlight() const;

    std::shared_ptr<LineState> state_;
    std::deque<std::unique_ptr<PendingWrite>> writes_;
    HANDLE read_event_;
    double byte_ms_;
    std::thread watch_;
};

}  // namespace bw::win32
