#pragma once
// UUCP lock files ("LCK..ttyUSB0" under /run/lock, holding a process id in ASCII): how serial
// tools on Linux announce a port they hold, seen by others before they open it. Opening a
// tty that another program holds raises its DTR and RTS, which would restart a board in the
// middle of its programming; a lock file is the one hold that can be seen without opening.

#include <memory>
#include <string>

namespace bw {

// A lock file for the device naming a live process: another program, or this one (for a
// port it holds open itself). A file naming a process that has ended, or no process id from 1
// to the system's pid_max, is stale. Whatever stands under the lock name that is no regular
// file (a FIFO, a symbolic link, a folder) holds the port: it is never followed nor read, and
// standard error names it once. So does a stale file of another user in a folder with the
// sticky bit (/run/lock): only its owner or root may replace it, so it holds the port too, and
// standard error names the file, its process id and the remedy once.
bool UucpLockHeld(const std::string& lock_dir, const std::string& path);

// A lock file this process holds; removed when the object goes.
class UucpLock {
  public:
    // Takes the device's lock file, replacing a stale one (of several programs replacing it
    // at once exactly one succeeds). Throws SystemError(EBUSY) when a live process holds it. Where
    // no lock file can be made (the folder missing, read-only or not writable for this user) the
    // lock holds nothing: the tty's exclusive flag still keeps other programs out, only not root.
    static std::unique_ptr<UucpLock> Take(const std::string& lock_dir, const std::string& path);
    ~UucpLock();
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    bool Holds() const { return !file_.empty(); }

  private:
    explicit UucpLock(std::string file) : file_(std::move(file)) {}
    std::string file_;  // empty: nothing held
};

}  // namespace bw
