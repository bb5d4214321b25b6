#pragma once
// The calls that open, claim, configure and close a tty and move its modem lines. The
// backend makes them through this seam so that a test can stand in a tty that behaves as a
// converter's does (opening raises DTR and RTS; closing lowers them only with HUPCL; a
// stalled converter keeps its output queued). Reading, writing and poll() go to the system
// directly: the seam's descriptors are real ones.

#include <termios.h>

#include <memory>
#include <string>

namespace bw {

class TtyCalls {
  public:
    virtual ~TtyCalls() = default;
    // Each returns what the system call returns and leaves errno set as it does.
    virtual int Open(const std::string& path, int flags);
    virtual int Close(int fd);
    virtual int Ioctl(int fd, unsigned long request, void* arg);
    virtual int Flock(int fd, int operation);
    virtual int GetAttr(int fd, termios* t);
    virtual int SetAttr(int fd, const termios* t);
    virtual int Flush(int fd, int queue);
    // tcdrain() given up after about `ms`: true when the driver found everything sent, its
    // converter's transmitter included; false when the time ran out or the call failed.
    virtual bool DrainWithin(int fd, int ms);
    // The converter's latency timer in ms, as its driver shows it (`latency_timer` of the
    // tty's device in sysfs): the longest the chip goes without sending its status. 0 where
    // the device has none.
    virtual int LatencyTimerMs(int fd);
    // Whether another process has the device open, seen without opening it (in /proc). Only
    // the processes this user may look into are seen: all of them for root.
    virtual bool OpenedByOtherProcess(const std::string& path);
};

// The system itself.
std::shared_ptr<TtyCalls> SystemTtyCalls();

}  // namespace bw
