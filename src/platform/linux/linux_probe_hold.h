#pragma once
// Whether another program holds a serial device that we could open.

#include <string>

namespace bw {

// 0 when nobody else holds the device open on descriptor `fd`, else the error number to
// report (EBUSY). Leaves our own advisory lock on the device when `keep_lock` is true.
int HeldByOther(int fd, const std::string& path, const std::string& lock_dir, bool keep_lock);

// A UUCP lock file for the device naming a process that is still alive.
bool UucpLockHeld(const std::string& lock_dir, const std::string& path);

}  // namespace bw
