#pragma once
// A tty that behaves as a USB serial converter's does where a pseudo-terminal cannot: opening
// it raises DTR and RTS, closing it drops them only with HUPCL, another program may hold it,
// and a stalled converter keeps its output queued, so that close() waits. Everything else
// goes to a real pseudo-terminal, whose slave the test names as the device.

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/linux_serial_tty_calls.h"

namespace bw::test {

struct TtyScript {
    // How the tty and the other programs behave.
    bool exclusive_elsewhere = false;  // another program has set TIOCEXCL (root opens anyway)
    bool locked_elsewhere = false;     // another program holds an flock on it
    bool open_elsewhere = false;       // /proc shows another process with it open
    bool hupcl = false;                // as an earlier user left it (`stty -hupcl`)
    bool refuse_settings = false;      // tcsetattr fails
    int queued_output = 0;             // bytes a stalled converter will never send
    int in_flight_output = 0;          // of those, held by a usb-serial driver's transfers: tcflush
                                       // leaves them, only closing_wait "none" spares close() them
    int set_serial_error = 0;          // TIOCSSERIAL fails so (EPERM: not root); ENOTTY: no setting
    bool low_latency = false;          // the driver's ASYNC_LOW_LATENCY, as it stands
    // The converter's transmitter-empty bit as its driver reports it (TIOCSERGETLSR); unset:
    // a tty whose driver has no such report (a pty).
    std::optional<bool> transmitter_empty;
    // What a drain that asks the chip itself finds (its status read at once); unset: as the
    // report above. A report older than the chip's last byte says "not empty" still.
    std::optional<bool> chip_empty;
    int latency_timer_ms = 0;  // as the driver shows it in sysfs; 0: the device has none

    // What happened, in order: "open", "lines DTR RTS" (the lines after every change, by
    // the program or by the tty itself), "ask exclusive", "flock", "claim", "release",
    // "configure" (+ " hupcl"), "flush in|out|both", "closing wait none" (TIOCSSERIAL set
    // it), "low latency on|off" (TIOCSSERIAL changed it), "drain" (a bounded tcdrain), "close",
    // "close waits" (close() found output queued and would wait for the driver's closing wait).
    std::vector<std::string> events;
    int lines = 0;  // TIOCM_DTR | TIOCM_RTS as the converter drives them now
    bool closing_wait_none = false;
};

class ScriptedTty : public TtyCalls {
  public:
    explicit ScriptedTty(TtyScript& script) : s_(script) {}
    int Open(const std::string& path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    int Flock(int fd, int operation) override;
    int SetAttr(int fd, const termios* t) override;
    int Flush(int fd, int queue) override;
    bool DrainWithin(int fd, int ms) override;
    int LatencyTimerMs(int /*fd*/) override { return s_.latency_timer_ms; }
    bool OpenedByOtherProcess(const std::string& path) override;

  private:
    void SetLines(int lines);
    TtyScript& s_;
    bool claimed_ = false;
};

// The events from `from` on up to the first `until` (not included).
std::vector<std::string> EventsBetween(const std::vector<std::string>& events,
                                       const std::string& from, const std::string& until);

}  // namespace bw::test
