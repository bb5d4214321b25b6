// The data path and modem lines of a serial device on the Win32 communications API.

#include "win32_serial_device.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/strands.h"

namespace bw::win32 {

namespace {

// A wait of the device's own (a sleep, a wait for a write's event): without the baton while
// tasks run side by side, so that a write's wait on the wire holds up no other run.
void WithoutBaton(const std::function<void()>& blocking) {
    if (Strands* strands = Services().strands)
        strands->Released(blocking);
    else
        blocking();
}

Clock& OwnClock() {
    static const std::unique_ptr<Clock> clock = MakeRealClock();
    return *clock;
}

// A read waits this long at a time; between two waits the device is asked whether it is
// still there and whether a byte it holds has been kept from the read.
constexpr DWORD kReadSliceMs = 100;

// ERROR_NO_SUCH_DEVICE, which the mingw-w64 headers lack.
constexpr DWORD kErrorNoSuchDevice = 433;

// What drivers answer once a converter has been pulled out: requests in flight complete
// as aborted, later calls fail as removed, missing, refused or generally failed (the
// converter's bus driver also as "file not found" from its "no such device" status, and as
// "device does not exist"); access withdrawn is the same for the program.
bool Vanished(DWORD code) {
    switch (code) {
        case ERROR_OPERATION_ABORTED:     // 995
        case ERROR_DEVICE_REMOVED:        // 1617
        case kErrorNoSuchDevice:          // 433
        case ERROR_DEVICE_NOT_CONNECTED:  // 1167
        case ERROR_BAD_COMMAND:           // 22
        case ERROR_ACCESS_DENIED:         // 5
        case ERROR_GEN_FAILURE:           // 31
        case ERROR_FILE_NOT_FOUND:        // 2
        case ERROR_DEV_NOT_EXIST:         // 55
            return true;
        default:
            return false;
    }
}

}  // namespace

DeviceError DeviceErrorOf(DWORD code) {
    return DeviceError(static_cast<int>(code), ErrorText(code), Vanished(code));
}

DeviceError LastDeviceError() {
    return DeviceErrorOf(GetLastError());
}

std::uint32_t CollectLineErrors(LineState& state, COMSTAT* status) {
    DWORD errors = 0;
    COMSTAT stat{};
    if (!state.calls->ClearError(state.handle, &errors, &stat)) throw LastDeviceError();
    std::uint32_t bits = 0;
    if (errors & CE_BREAK) bits |= kLeBreak;
    if (errors & CE_FRAME) bits |= kLeFrame;
    if (errors & CE_OVERRUN) bits |= kLeOverrun;
    if (errors & CE_RXPARITY) bits |= kLeParity;
    if (errors & CE_RXOVER) bits |= kLeRxOverflow;
    state.pending_errors |= bits;
    if (status) *status = stat;
    return bits;
}

Win32SerialDevice::Win32SerialDevice(HANDLE handle, int baud, int bits_per_byte,
                                     std::shared_ptr<CommCalls> calls, Clock* clock)
    : state_(std::make_shared<LineState>(std::move(calls))),
      calls_(*state_->calls),
      read_(std::make_unique<PendingRead>()),
      byte_ms_(1000.0 * bits_per_byte / baud),
      clock_(clock ? *clock : OwnClock()) {
    state_->handle = handle;
}

Win32SerialDevice::~Win32SerialDevice() {
    Close();
}

HANDLE Win32SerialDevice::Handle() const {
    // Only the caller's thread closes the handle, so it can be read without the mutex.
    if (state_->handle == INVALID_HANDLE_VALUE) throw DeviceErrorOf(ERROR_INVALID_HANDLE);
    return state_->handle;
}

void Win32SerialDevice::Write(const std::uint8_t* data, std::size_t size) {
    HANDLE h = Handle();
    Reap();
    if (size == 0) return;
    auto write = std::make_unique<PendingWrite>();
    write->bytes.assign(data, data + size);
    write->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wire_free_at_ = std::max(clock_.Now(), wire_free_at_) + static_cast<double>(size) * byte_ms_;
    DWORD written = 0;
    if (calls_.Write(h, write->bytes.data(), static_cast<DWORD>(size), &written,
                     &write->overlapped)) {
        CloseHandle(write->overlapped.hEvent);
        if (written != size) throw DeviceErrorOf(ERROR_WRITE_FAULT);  // a short write
        return;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_IO_PENDING) {
        CloseHandle(write->overlapped.hEvent);
        throw DeviceErrorOf(code);
    }
    writes_.push_back(std::move(write));  // its completion ends WritePending
}

void Win32SerialDevice::Reap() {
    while (!writes_.empty()) {
        PendingWrite& w = *writes_.front();
        DWORD written = 0;
        if (!calls_.Result(state_->handle, &w.overlapped, &written, FALSE)) {
            const DWORD code = GetLastError();
            if (code == ERROR_IO_INCOMPLETE) return;  // still on its way; later ones too
            CloseHandle(w.overlapped.hEvent);
            writes_.pop_front();
            throw DeviceErrorOf(code);
        }
        const bool short_write = written != w.bytes.size();
        CloseHandle(w.overlapped.hEvent);
        writes_.pop_front();
        if (short_write) throw DeviceErrorOf(ERROR_WRITE_FAULT);
    }
}

std::size_t Win32SerialDevice::DriverQueue() {
    COMSTAT stat{};
    std::lock_guard lock(state_->mutex);
    CollectLineErrors(*state_, &stat);
    return stat.cbOutQue;
}

bool Win32SerialDevice::OutputPending() {
    Handle();
    Reap();
    return !writes_.empty() || DriverQueue() > 0 || clock_.Now() < wire_free_at_;
}

bool Win32SerialDevice::WaitWritten(double slack_ms) {
    Handle();
    Reap();
    const double start = clock_.Now();
    // A driver that drains slower than the wire (a stalled converter) is given its queue's
    // wire time all the same.
    const double queued_ms = std::max(wire_free_at_ - start, DriverQueue() * byte_ms_);
    const double deadline = start + queued_ms + slack_ms;
    while (OutputPending()) {
        const double now = clock_.Now();
        if (now >= deadline) return false;
        if (writes_.empty() && DriverQueue() == 0) {
            const double until = std::min(wire_free_at_, deadline);  // only the wire is left
            WithoutBaton([&] { clock_.AdvanceTo(until); });
            continue;
        }
        if (writes_.empty()) {
            // The driver's queue has no wake-up when it drains.
            WithoutBaton([&] { clock_.AdvanceTo(now + 1); });
            continue;
        }
        // Writes complete in order: the last one's event tells that all have.
        const double left = std::ceil(deadline - now);
        WithoutBaton([&] {
            if (calls_.Await(writes_.back()->overlapped.hEvent, static_cast<DWORD>(left)) !=
                WAIT_OBJECT_0) {
                clock_.AdvanceTo(now + left);
            }
        });
        Reap();
    }
    return true;
}

std::size_t Win32SerialDevice::InputCount() {
    Handle();
    COMSTAT stat{};
    std::lock_guard lock(state_->mutex);
    CollectLineErrors(*state_, &stat);
    return stat.cbInQue;
}

std::uint8_t Win32SerialDevice::ReadByte() {
    HANDLE h = Handle();
    for (;;) {
        PendingRead& r = *read_;
        DWORD n = 0;
        ResetEvent(r.overlapped.hEvent);
        if (calls_.Read(h, &r.byte, 1, &n, &r.overlapped)) {
            if (n == 1) return r.byte;
            continue;
        }
        if (GetLastError() != ERROR_IO_PENDING) throw LastDeviceError();
        if (AwaitRead(h)) return r.byte;
    }
}

bool Win32SerialDevice::AwaitRead(HANDLE h) {
    PendingRead& r = *read_;
    // No time-outs: the read completes when the byte has arrived, however long that takes,
    // but each wait is bounded, so that a device that has gone or a driver that keeps a
    // waiting byte from the read ends it.
    bool byte_kept = false;
    while (calls_.Await(r.overlapped.hEvent, kReadSliceMs) != WAIT_OBJECT_0) {
        COMSTAT stat{};
        try {
            std::lock_guard lock(state_->mutex);
            CollectLineErrors(*state_, &stat);
        } catch (const DeviceError& failure) {
            AbandonRead(h, failure);
        }
        if (stat.cbInQue > 0 && byte_kept) AbandonRead(h, DeviceErrorOf(ERROR_IO_DEVICE));
        byte_kept = stat.cbInQue > 0;
    }
    DWORD n = 0;
    if (!calls_.Result(h, &r.overlapped, &n, FALSE)) throw LastDeviceError();
    return n == 1;
}

void Win32SerialDevice::AbandonRead(HANDLE h, const DeviceError& failure) {
    if (!CancelAndAwait(calls_, h, &read_->overlapped)) {
        LetGo(read_);
        read_ = std::make_unique<PendingRead>();
    }
    throw failure;
}

void Win32SerialDevice::PurgeInput() {
    if (state_->handle == INVALID_HANDLE_VALUE) return;  // a closed device: nothing to do
    calls_.Purge(state_->handle, PURGE_RXCLEAR | PURGE_RXABORT);
}

void Win32SerialDevice::SetModemLine(ModemLine line, bool on) {
    DWORD function = line == ModemLine::DTR ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
    if (!calls_.Escape(Handle(), function)) throw LastDeviceError();
}

std::uint32_t Win32SerialDevice::ModemStatus() {
    DWORD lines = 0;
    if (!calls_.ModemStatus(Handle(), &lines)) throw LastDeviceError();
    return ModemBitsOf(lines, MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON);
}

std::uint32_t Win32SerialDevice::TakeLineErrors() {
    Handle();
    std::lock_guard lock(state_->mutex);
    CollectLineErrors(*state_, nullptr);
    const std::uint32_t errors = state_->pending_errors;
    state_->pending_errors = 0;
    return errors;
}

void Win32SerialDevice::StartWatch(WatchSink sink) {
    StopWatch();
    Handle();
    watch_.Start(
        *state_, [this] { ResetEvent(state_->stop_event); },
        [&] { return std::thread(WatchLine, state_, std::move(sink)); });
}

void Win32SerialDevice::StopWatch() {
    watch_.Stop(*state_, [this] { SetEvent(state_->stop_event); });
}

void Win32SerialDevice::Close() {
    StopWatch();
    std::lock_guard lock(state_->mutex);
    if (state_->handle == INVALID_HANDLE_VALUE) return;
    // The board is never left in reset or in boot mode, whatever the run's ending cleared
    // (a failed boot-mode entry clears RTS only) and whatever the driver does on closing.
    calls_.Escape(state_->handle, CLRDTR);
    calls_.Escape(state_->handle, CLRRTS);
    // Writes in flight are cancelled and waited for, each for a bounded time: their buffers
    // must outlive them. Once the driver has kept one, it is not waited for again.
    bool driver_stuck = false;
    for (auto& w : writes_) {
        if (!driver_stuck) {
            driver_stuck = !CancelAndAwait(calls_, state_->handle, &w->overlapped);
        } else {
            calls_.Cancel(state_->handle, &w->overlapped);
        }
        if (driver_stuck) {
            LetGo(w);
        } else {
            CloseHandle(w->overlapped.hEvent);
        }
    }
    writes_.clear();
    calls_.CloseDevice(state_->handle);
    state_->handle = INVALID_HANDLE_VALUE;
}

}  // namespace bw::win32
