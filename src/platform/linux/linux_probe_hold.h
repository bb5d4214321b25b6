#pragma once
// Whether another program holds a serial device: its UUCP lock file (seen without opening
// the device) and, once it is open, the tty's exclusive flag and an advisory lock.

#include <string>

namespace bw {

class TtyCalls;

// 0 when nobody else holds the device open on descriptor `fd`, else the error number to
// report (EBUSY). Leaves our own advisory lock on the device when `keep_lock` is true.
int HeldByOther(TtyCalls& calls, int fd, bool keep_lock);

// A UUCP lock file for the device naming a process that is still alive.
bool UucpLockHeld(const std::string& lock_dir, const std::string& path);

// Opening a tty raises DTR and RTS (the board's reset and mode inputs); this lowers them.
// A device without modem lines (a pty) has none to lower.
void LowerOutputLines(TtyCalls& calls, int fd);

}  // namespace bw
