/*
 * Implements the tty calls by passing each one to the real calls on the pseudo-terminal and adding
 * converter behaviour kept in a TtyScript held by reference, which must outlive this object. The
 * script supplies modem lines, exclusive claims, queued output, serial settings and drain results.
 * Every step the test checks is appended to `events` in order, and EventsBetween cuts a span out
 * of that log.
 */
#include "scripted_tty.h"

#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bw::test {

namespace {

// Only DTR and RTS are named: TIOCM_DTR alone gives "lines DTR", neither gives "lines off".
std::string LinesText(int lines) {
    std::string text = "lines";
    if (lines & TIOCM_DTR) text += " DTR";
    if (lines & TIOCM_RTS) text += " RTS";
    return lines & (TIOCM_DTR | TIOCM_RTS) ? text : "lines off";
}

// Sets errno and returns -1, as a failing system call does.
int Fail(int error) {
    errno = error;
    return -1;
}

}  // namespace

void ScriptedTty::SetLines(int lines) {
    // Other modem bits are dropped, and an event is logged only on a change, so raising lines
    // already up logs nothing.
    lines &= TIOCM_DTR | TIOCM_RTS;
    if (lines == s_.lines) return;
    s_.lines = lines;
    s_.events.push_back(LinesText(lines));
}

bool ScriptedTty::OpenedByOtherProcess(const std::string& /*path*/) {
    return s_.open_elsewhere;
}

int ScriptedTty::Open(const std::string& path, int flags) {
    const int fd = TtyCalls::Open(path, flags);
    // A failed real open logs nothing and leaves the lines as they were.
    if (fd < 0) return fd;
    s_.events.push_back("open");
    SetLines(TIOCM_DTR | TIOCM_RTS);  // every opening of a tty does this
    return fd;
}

int ScriptedTty::Close(int fd) {
    // The close does not wait here; it only logs that it would, when output is queued or in flight
    // and closing wait "none" was not set.
    if (s_.queued_output + s_.in_flight_output > 0 && !s_.closing_wait_none) {
        s_.events.push_back("close waits");
    }
    s_.events.push_back("close");
    claimed_ = false;
    if (s_.hupcl) SetLines(0);  // the last close of a tty with HUPCL
    return TtyCalls::Close(fd);
}

int ScriptedTty::Ioctl(int fd, unsigned long request, void* arg) {
    // The modem, exclusive and queue requests take an int; the others below cast `arg` to their
    // own structures.
    int* value = static_cast<int*>(arg);
    switch (request) {
        case TIOCMBIS:
            SetLines(s_.lines | *value);
            return 0;
        case TIOCMBIC:
            SetLines(s_.lines & ~*value);
            return 0;
        case TIOCMSET:
            SetLines(*value);
            return 0;
        case TIOCMGET:
            *value = s_.lines;
            return 0;
        case TIOCGICOUNT:
            // All interrupt counters read as zero.
            std::memset(arg, 0, sizeof(serial_icounter_struct));
            return 0;
        case TIOCGEXCL:
            s_.events.push_back("ask exclusive");
            *value = s_.exclusive_elsewhere || claimed_;
            return 0;
        case TIOCEXCL:
            s_.events.push_back("claim");
            claimed_ = true;
            return 0;
        case TIOCNXCL:
            s_.events.push_back("release");
            claimed_ = false;
            return 0;
        case TIOCOUTQ:
            // With nothing queued, this falls through to the pseudo-terminal's own queue count;
            // otherwise it reports both kinds, e.g. 5 queued and 2 in flight give 7.
            if (s_.queued_output + s_.in_flight_output == 0) break;
            *value = s_.queued_output + s_.in_flight_output;
            return 0;
        case TIOCSERGETLSR:
            if (!s_.transmitter_empty) return Fail(ENOTTY);
            *static_cast<unsigned int*>(arg) = *s_.transmitter_empty ? TIOCSER_TEMT : 0;
            return 0;
        case TIOCGSERIAL:
            // Only ENOTTY makes reading fail; another error such as EPERM lets reading succeed and
            // fails only TIOCSSERIAL.
            if (s_.set_serial_error == ENOTTY) return Fail(ENOTTY);
            *static_cast<serial_struct*>(arg) = serial_struct{};
            static_cast<serial_struct*>(arg)->closing_wait = 3000;  // 30 s, in 10 ms
            static_cast<serial_struct*>(arg)->flags = s_.low_latency ? ASYNC_LOW_LATENCY : 0;
            return 0;
        case TIOCSSERIAL: {
            if (s_.set_serial_error) return Fail(s_.set_serial_error);
            const auto* info = static_cast<serial_struct*>(arg);
            // Recomputed on every set, so a later set without "none" makes close wait again.
            s_.closing_wait_none = info->closing_wait == ASYNC_CLOSING_WAIT_NONE;
            if (s_.closing_wait_none) s_.events.push_back("closing wait none");
            const bool low_latency = (info->flags & ASYNC_LOW_LATENCY) != 0;
            if (low_latency != s_.low_latency)
                s_.events.push_back(low_latency ? "low latency on" : "low latency off");
            s_.low_latency = low_latency;
            return 0;
        }
        default:
            break;
    }
    return TtyCalls::Ioctl(fd, request, arg);
}

int ScriptedTty::Flock(int fd, int operation) {
    s_.events.push_back("flock");
    // Only an exclusive lock is refused while held elsewhere; other operations go to the real
    // call.
    if (s_.locked_elsewhere && (operation & LOCK_EX)) return Fail(EWOULDBLOCK);
    return TtyCalls::Flock(fd, operation);
}

int ScriptedTty::SetAttr(int fd, const termios* t) {
    // A refused setting fails before hupcl is touched, so the earlier state stays.
    if (s_.refuse_settings) return Fail(EIO);
    s_.hupcl = (t->c_cflag & HUPCL) != 0;
    s_.events.push_back(s_.hupcl ? "configure hupcl" : "configure");
    return TtyCalls::SetAttr(fd, t);
}

int ScriptedTty::Flush(int fd, int queue) {
    s_.events.push_back(queue == TCIFLUSH   ? "flush in"
                        : queue == TCOFLUSH ? "flush out"
                                            : "flush both");
    // Flushing output or both empties only queued_output; in_flight_output stays, so close can
    // still log a wait.
    if (queue != TCIFLUSH) s_.queued_output = 0;
    return TtyCalls::Flush(fd, queue);
}

bool ScriptedTty::DrainWithin(int /*fd*/, int /*ms*/) {
    s_.events.push_back("drain");
    // Nothing is drained; the result is chip_empty, else transmitter_empty, else true as on a
    // pseudo-terminal.
    return s_.chip_empty.value_or(s_.transmitter_empty.value_or(true));
}

std::vector<std::string> EventsBetween(const std::vector<std::string>& events,
                                       const std::string& from, const std::string& until) {
    // A missing `from` gives an empty span; a missing `until` runs to the end.
    auto begin = std::find(events.begin(), events.end(), from);
    auto end = std::find(begin, events.end(), until);
    return std::vector<std::string>(begin, end);
}

}  // namespace bw::test
