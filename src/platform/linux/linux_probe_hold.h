#pragma once
// Whether another program holds a serial device: before opening, whether another process
// has it open at all; once it is open, the tty's exclusive flag and an advisory lock.

#include <string>

namespace bw {

class TtyCalls;

// Held in a way that is seen without opening the device (opening it would raise its lines):
// a lock file naming a live process, or another process with the device open.
bool HeldBeforeOpening(const std::string& lock_dir, TtyCalls& calls, const std::string& path);

// 0 when nobody else holds the device open on descriptor `fd`, else the error number to
// report (EBUSY). Leaves our own advisory lock on the device when `keep_lock` is true.
int HeldByOther(TtyCalls& calls, int fd, bool keep_lock);

// Opening a tty raises DTR and RTS (the board's reset and mode inputs); this lowers them.
// A device without modem lines (a pty) has none to lower.
void LowerOutputLines(TtyCalls& calls, int fd);

}  // namespace bw
