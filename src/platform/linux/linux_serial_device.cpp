// The data path and modem lines of a termios serial device.

#include "platform/linux/linux_serial_device.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/clock.h"
#include "platform/linux/linux_probe_hold.h"
#include "platform/linux/linux_serial_errors.h"
#include "platform/linux/linux_serial_tty_calls.h"
#include "platform/linux/linux_uucp_lock.h"
#include "platform/platform.h"
#include "platform/strands.h"

namespace bw {

namespace {

// How long one look at the output may ask the converter's chip itself: about one status
// read, so that a stalled chip costs each 10 ms look of a drain wait little.
constexpr int kFreshLookMs = 2;
// The same where the driver's report says "empty" but may be older than the last write: the
// chip's own answer is then the only verdict, so it is given the time a status read takes
// through a slow USB path (3 to 5 ms in the rig's emulated guest) before the look gives up.
constexpr int kDoubtLookMs = 8;
// The driver's latency timer where the device does not tell (ftdi_sio's default).
constexpr double kDefaultLatencyMs = 16;
// Beyond one latency period: the status packet's way through USB to the driver.
constexpr double kReportTransitMs = 4;

// Interrupted calls are repeated; everything else is the caller's to judge.
template <class Call>
auto Retry(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// A wait of the device's own (a sleep, a poll): without the baton while tasks run side by
// side, so that a write's wait on the wire holds up no other run.
void WithoutBaton(const std::function<void()>& blocking) {
    if (Strands* strands = Services().strands)
        strands->Released(blocking);
    else
        blocking();
}

}  // namespace

LinuxSerialDevice::LinuxSerialDevice(int fd, int baud, int bits_per_byte,
                                     std::shared_ptr<TtyCalls> calls, Clock& clock,
                                     std::unique_ptr<UucpLock> port_lock)
    : state_(std::make_shared<LineState>()),
      byte_ms_(1000.0 * bits_per_byte / baud),
      clock_(clock),
      lock_(std::move(port_lock)) {
    state_->calls = std::move(calls);
    state_->fd = fd;
    std::lock_guard lock(state_->mutex);
    BaselineCounters(*state_);
    ReadReportAge();
}

LinuxSerialDevice::~LinuxSerialDevice() {
    Close();
}

int LinuxSerialDevice::Fd() const {
    // Only the caller's thread closes the descriptor, so it can be read without the mutex.
    if (state_->fd < 0) throw SystemError(EBADF);
    return state_->fd;
}

void LinuxSerialDevice::Write(const std::uint8_t* data, std::size_t size) {
    Fd();
    unsent_.insert(unsent_.end(), data, data + size);
    Flush();
}

void LinuxSerialDevice::Flush() {
    while (!unsent_.empty()) {
        const ssize_t n = Retry([&] { return write(Fd(), unsent_.data(), unsent_.size()); });
        if (n < 0) {
            if (errno == EAGAIN) return;  // the driver's queue is full; later calls go on
            throw LastSystemError();
        }
        unsent_.erase(unsent_.begin(), unsent_.begin() + n);
        wire_free_at_ = std::max(clock_.Now(), wire_free_at_) + static_cast<double>(n) * byte_ms_;
        queue_seen_empty_ = false;
    }
}

void LinuxSerialDevice::ReadReportAge() {
    // ftdi_sio's low-latency flag stands for a latency timer of 1 ms.
    serial_struct info{};
    const bool low = state_->calls->Ioctl(state_->fd, TIOCGSERIAL, &info) == 0 &&
                     (info.flags & ASYNC_LOW_LATENCY) != 0;
    const int timer = state_->calls->LatencyTimerMs(state_->fd);
    report_age_ms_ = low ? 1 : timer > 0 ? timer : kDefaultLatencyMs;
}

std::size_t LinuxSerialDevice::DriverQueue() {
    int queued = 0;
    if (state_->calls->Ioctl(Fd(), TIOCOUTQ, &queued) != 0) {
        if (!NotSupported(errno)) throw LastSystemError();
        queued = 0;
    }
    if (queued > 0) return static_cast<std::size_t>(queued);
    // The chip has taken every byte by now: a status packet it sends later reaches the driver
    // within one latency period.
    if (!queue_seen_empty_) {
        queue_seen_empty_ = true;
        report_fresh_from_ = clock_.Now() + report_age_ms_ + kReportTransitMs;
    }
    return 0;
}

// The driver's queue does not count what the converter's chip still holds: a USB converter
// reports its transmitter empty (TEMT) in the status of every packet it sends, and its driver
// answers TIOCSERGETLSR from that. A tty whose driver has no such answer (a pty) is judged by
// the queue and the wire time alone.
// That report is as old as the chip's last packet, up to its latency timer (16 ms), so a
// "not empty" is asked again of the chip itself: the driver's drain reads its status at once.
// The drain is cut short, for a stalled chip never empties. An "empty" can come from a packet
// sent before the chip had the last bytes (a single command byte that a stalled chip keeps):
// until a packet sent after them has surely reached the driver, only the chip's own answer
// counts.
bool LinuxSerialDevice::TransmitterEmpty() {
    if (!lsr_supported_) return true;
    unsigned int lsr = 0;
    if (state_->calls->Ioctl(Fd(), TIOCSERGETLSR, &lsr) != 0) {
        if (!NotSupported(errno)) throw LastSystemError();
        lsr_supported_ = false;
        return true;
    }
    if (!(lsr & TIOCSER_TEMT)) return state_->calls->DrainWithin(Fd(), kFreshLookMs);
    return ReportedEmptySinceHandover(lsr);
}

bool LinuxSerialDevice::ReportedEmptySinceHandover(unsigned int lsr) {
    if (!(lsr & TIOCSER_TEMT)) return false;
    return (queue_seen_empty_ && clock_.Now() >= report_fresh_from_) ||
           state_->calls->DrainWithin(state_->fd, kDoubtLookMs);
}

bool LinuxSerialDevice::OutputPending() {
    Flush();
    if (!unsent_.empty() || DriverQueue() > 0 || clock_.Now() < wire_free_at_) return true;
    return !TransmitterEmpty();
}

bool LinuxSerialDevice::WaitWritten(double slack_ms) {
    const double start = clock_.Now();
    // A driver that drains slower than the wire (a stalled converter) is given its queue's
    // wire time all the same.
    const double queued_ms = std::max(wire_free_at_ - start, DriverQueue() * byte_ms_);
    const double deadline =
        start + queued_ms + static_cast<double>(unsent_.size()) * byte_ms_ + slack_ms;
    while (OutputPending()) {
        const double now = clock_.Now();
        if (now >= deadline) return false;
        if (unsent_.empty() && DriverQueue() == 0 && now < wire_free_at_) {
            const double until = std::min(wire_free_at_, deadline);  // only the wire is left
            WithoutBaton([&] { clock_.AdvanceTo(until); });
            continue;
        }
        pollfd p{Fd(), static_cast<short>(unsent_.empty() ? 0 : POLLOUT), 0};
        // At most 1 ms: neither the driver's queue nor the chip's status has a wake-up.
        WithoutBaton([&] {
            poll(&p, 1, 1);
            if (!(p.revents & POLLOUT)) clock_.AdvanceTo(now + 1);
        });
    }
    return true;
}

std::size_t LinuxSerialDevice::InputCount() {
    int waiting = 0;
    if (state_->calls->Ioctl(Fd(), FIONREAD, &waiting) != 0) throw LastSystemError();
    return waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

std::uint8_t LinuxSerialDevice::ReadByte() {
    for (;;) {
        std::uint8_t b = 0;
        const ssize_t n = Retry([&] { return read(Fd(), &b, 1); });
        if (n == 1) return b;
        // Nothing there (a raw line without a minimum count reads 0 bytes): wait for input.
        if (n < 0 && errno != EAGAIN) throw LastSystemError();
        pollfd p{Fd(), POLLIN, 0};
        if (Retry([&] { return poll(&p, 1, -1); }) < 0) throw LastSystemError();
        // A hung-up tty (unplugged converter, closed pty master) polls as readable too.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) throw SystemError(EIO);
    }
}

void LinuxSerialDevice::PurgeInput() {
    // A failed device: nothing to do.
    if (state_->fd >= 0) state_->calls->Flush(state_->fd, TCIFLUSH);
}

void LinuxSerialDevice::SetModemLine(ModemLine line, bool on) {
    int bits = line == ModemLine::DTR ? TIOCM_DTR : TIOCM_RTS;
    if (state_->calls->Ioctl(Fd(), on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        throw LastSystemError();
    }
}

std::uint32_t LinuxSerialDevice::ModemStatus() {
    int lines = 0;
    if (state_->calls->Ioctl(Fd(), TIOCMGET, &lines) != 0) throw LastSystemError();
    return ModemBitsOf(lines, TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR);
}

std::uint32_t LinuxSerialDevice::TakeLineErrors() {
    Fd();
    std::lock_guard lock(state_->mutex);
    PollCounters(*state_, nullptr);
    const std::uint32_t errors = state_->pending_errors;
    state_->pending_errors = 0;
    return errors;
}

void LinuxSerialDevice::StartWatch(WatchSink sink) {
    StopWatch();
    Fd();
    watch_.Start(
        *state_, [] {}, [&] { return StartWatchThread(state_, std::move(sink)); });
}

void LinuxSerialDevice::StopWatch() {
    watch_.Stop(*state_, [this] { state_->wake.notify_all(); });
}

bool LinuxSerialDevice::SetLowLatency(bool on) {
    if (state_->fd < 0) return false;
    bool found = false;
    if (!WriteLowLatency(on, &found)) return false;
    if (!low_latency_found_) low_latency_found_ = found;
    ReadReportAge();
    return true;
}

bool LinuxSerialDevice::WriteLowLatency(bool on, bool* found) {
    // ftdi_sio turns the flag into a latency timer of 1 ms instead of its 16 ms, so that a
    // two-byte answer is not held back up to 16 ms.
    TtyCalls& calls = *state_->calls;
    serial_struct info{};
    if (calls.Ioctl(state_->fd, TIOCGSERIAL, &info) != 0) return false;
    if (found) *found = (info.flags & ASYNC_LOW_LATENCY) != 0;
    info.flags = on ? info.flags | ASYNC_LOW_LATENCY : info.flags & ~ASYNC_LOW_LATENCY;
    return calls.Ioctl(state_->fd, TIOCSSERIAL, &info) == 0;
}

void LinuxSerialDevice::Close() {
    StopWatch();
    std::lock_guard lock(state_->mutex);
    if (state_->fd < 0) return;
    TtyCalls& calls = *state_->calls;
    // The driver's setting outlives the descriptor: the next user of the tty finds it as
    // this program found it.
    if (low_latency_found_) WriteLowLatency(*low_latency_found_);
    low_latency_found_.reset();
    // The board is never left in reset or in boot mode, whatever the run's ending cleared
    // (a failed boot-mode entry clears RTS only), and without relying on HUPCL.
    LowerOutputLines(calls, state_->fd);
    // Output still queued now is output the program has given up on: every ending that
    // wants its bytes sent waits for them first. Left queued on a stalled converter, it
    // would keep close() waiting for the driver's closing wait (30 s).
    // A converter's driver also waits for its chip's transmitter to be empty.
    int queued = 0;
    unsigned int lsr = 0;
    const bool stuck = !unsent_.empty() ||
                       (calls.Ioctl(state_->fd, TIOCOUTQ, &queued) == 0 && queued > 0) ||
                       (lsr_supported_ && calls.Ioctl(state_->fd, TIOCSERGETLSR, &lsr) == 0 &&
                        !ReportedEmptySinceHandover(lsr));
    unsent_.clear();
    calls.Flush(state_->fd, TCOFLUSH);
    if (stuck) SkipClosingWait();
    calls.Ioctl(state_->fd, TIOCNXCL, nullptr);
    calls.Close(state_->fd);
    state_->fd = -1;
    lock_.reset();  // only once the port is closed: then another may open it
}

void LinuxSerialDevice::SkipClosingWait() {
    // A usb-serial driver keeps the bytes its transfers hold through tcflush, and close()
    // would wait its closing wait (30 s) for a stalled chip to send them. Without the right
    // to change it (EPERM) or on a tty without the setting (ENOTTY), close() waits.
    TtyCalls& calls = *state_->calls;
    serial_struct info{};
    if (calls.Ioctl(state_->fd, TIOCGSERIAL, &info) != 0) return;
    info.closing_wait = ASYNC_CLOSING_WAIT_NONE;
    calls.Ioctl(state_->fd, TIOCSSERIAL, &info);
}

}  // namespace bw
