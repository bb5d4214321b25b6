// The background watch of a serial line. It polls every 10 ms instead of blocking in
// TIOCMIWAIT: that call waits for modem lines only (line errors would go unseen until the
// next line change) and cannot be woken to stop without a signal. The driver's counters
// catch a pulse that falls between two polls, but only one the driver has seen: ftdi_sio
// learns the modem lines from the status bytes of the chip's USB packets, which an idle
// chip sends once per latency timer (16 ms by default). A pulse shorter than that can
// begin and end between two packets and is then never seen at all.

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_device.h"
#include "platform/linux/linux_serial_errors.h"
#include "platform/linux/linux_serial_tty_calls.h"

namespace bw {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::atomic<std::size_t> running_watches{0};

// Counts the watch from its start until its thread is done with the sink, so nothing the
// sink reaches is touched any more once the count reads 0.
struct RunningWatch {
    ~RunningWatch() { --running_watches; }
};

std::uint32_t CountedErrors(LineState& s, const serial_icounter_struct& c) {
    const std::uint32_t now[5] = {
        static_cast<std::uint32_t>(c.frame), static_cast<std::uint32_t>(c.overrun),
        static_cast<std::uint32_t>(c.parity), static_cast<std::uint32_t>(c.brk),
        static_cast<std::uint32_t>(c.buf_overrun)};
    constexpr std::uint32_t kBits[5] = {kLeFrame, kLeOverrun, kLeParity, kLeBreak, kLeRxOverflow};
    std::uint32_t found = 0;
    for (int i = 0; i < 5; ++i) {
        if (now[i] != s.errors_seen[i]) found |= kBits[i];
        s.errors_seen[i] = now[i];
    }
    return found;
}

std::uint32_t CountedChanges(LineState& s, const serial_icounter_struct& c) {
    const std::uint32_t now[4] = {
        static_cast<std::uint32_t>(c.cts), static_cast<std::uint32_t>(c.dsr),
        static_cast<std::uint32_t>(c.rng), static_cast<std::uint32_t>(c.dcd)};
    constexpr std::uint32_t kBits[4] = {kCts, kDsr, kRing, kRlsd};
    std::uint32_t changed = 0;
    for (int i = 0; i < 4; ++i) {
        if (now[i] != s.changes_seen[i]) changed |= kBits[i];
        s.changes_seen[i] = now[i];
    }
    return changed;
}

// Without counters: the lines' present state against the last one seen.
std::uint32_t LineDifferences(LineState& s) {
    if (!s.lines_supported) return 0;
    int lines = 0;
    if (s.calls->Ioctl(s.fd, TIOCMGET, &lines) != 0) {
        if (!NotSupported(errno)) throw LastSystemError();
        s.lines_supported = false;
        return 0;
    }
    const int diff = lines ^ s.lines_seen;
    s.lines_seen = lines;
    return ModemBitsOf(diff, TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR);
}

// A hung-up tty (unplugged converter, closed pty master) reports it on every poll.
void ThrowIfHungUp(int fd) {
    pollfd p{fd, 0, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        throw SystemError(EIO);
    }
}

WatchEvent Event(WatchEvent::Kind kind) {
    WatchEvent e{};
    e.kind = kind;
    return e;
}

// One look at the line, under the state's mutex.
std::vector<WatchEvent> Look(LineState& s) {
    std::vector<WatchEvent> events;
    try {
        ThrowIfHungUp(s.fd);
        std::uint32_t changed = 0;
        const bool errors = PollCounters(s, &changed) != 0;
        if (changed != 0) {
            WatchEvent e = Event(WatchEvent::ModemChange);
            e.changed = changed;
            events.push_back(e);
        }
        if (errors) events.push_back(Event(WatchEvent::LineError));
    } catch (const DeviceError& failure) {
        WatchEvent e = Event(WatchEvent::Failure);
        e.code = failure.code;
        e.vanished = failure.vanished;
        e.text = failure.what();
        events.assign(1, e);
    }
    return events;
}

}  // namespace

std::uint32_t PollCounters(LineState& s, std::uint32_t* changed) {
    std::uint32_t found = 0;
    if (s.counters_supported) {
        serial_icounter_struct c{};
        if (s.calls->Ioctl(s.fd, TIOCGICOUNT, &c) == 0) {
            found = CountedErrors(s, c);
            if (changed) *changed = CountedChanges(s, c);
        } else if (NotSupported(errno)) {
            s.counters_supported = false;
        } else {
            throw LastSystemError();
        }
    }
    if (!s.counters_supported && changed) *changed = LineDifferences(s);
    s.pending_errors |= found;
    return found;
}

void BaselineCounters(LineState& s) {
    std::uint32_t changed = 0;
    try {
        PollCounters(s, &changed);
        if (s.counters_supported) LineDifferences(s);
    } catch (const DeviceError&) {
        // A failing device is reported by the first call or look that meets it.
    }
    s.pending_errors = 0;
}

std::size_t RunningLineWatches() {
    return running_watches;
}

std::thread StartWatchThread(std::shared_ptr<LineState> state, WatchSink sink) {
    ++running_watches;
    return std::thread(WatchLine, std::move(state), std::move(sink));
}

void WatchLine(std::shared_ptr<LineState> state, WatchSink sink) {
    const RunningWatch running;
    WatchSink deliver = std::move(sink);
    LineState& s = *state;
    std::unique_lock lock(s.mutex);
    while (!s.stop && s.fd >= 0) {
        for (const WatchEvent& e : Look(s)) {
            if (!HandOver(lock, s, deliver, e)) return;
        }
        s.wake.wait_for(lock, kPollInterval, [&] { return s.stop; });
    }
}

}  // namespace bw
