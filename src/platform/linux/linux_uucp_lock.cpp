// The lock file is made complete under another name and then linked to its own name, so that
// nobody ever reads a half-written one (and takes it for stale) and of two programs taking it
// at the same moment exactly one succeeds.

#include "platform/linux/linux_uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/linux/linux_serial_errors.h"

namespace bw {

namespace {

// The lock files this process holds: one naming this process that is not among them was left
// by an earlier process that had the same id.
std::mutex held_mutex;
std::set<std::string>& HeldFiles() {
    static std::set<std::string> files;
    return files;
}

bool HeldHere(const std::string& file) {
    std::lock_guard lock(held_mutex);
    return HeldFiles().count(file) > 0;
}

// "LCK..ttyUSB0" for /dev/ttyUSB0; a sub-directory such as /dev/pts/3 gives "LCK..pts_3".
std::string LockFileName(const std::string& path) {
    std::string name = path.compare(0, 5, "/dev/") == 0 ? path.substr(5) : path;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

// The lock file holds the owner's process id in ASCII, or as a 4-byte integer in old tools.
long LockOwner(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size == 4 && std::strspn(text, " 0123456789\n") != 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text, 4);
        return binary;
    }
    return size > 0 ? std::strtol(text, nullptr, 10) : 0;
}

bool OwnerAlive(const std::string& file) {
    const long pid = LockOwner(file);
    if (pid <= 0) return false;
    if (pid == getpid()) return HeldHere(file);
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A complete lock file of this process under a name of its own in the folder; "" when the
// folder takes no file.
std::string WriteOwnFile(const std::string& lock_dir) {
    const std::string own = lock_dir + "/LTMP." + std::to_string(getpid());
    const int fd = open(own.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "";
    char text[16];
    const int size = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
    const bool written = write(fd, text, size) == size;
    close(fd);
    if (written) return own;
    unlink(own.c_str());
    return "";
}

}  // namespace

bool UucpLockHeld(const std::string& lock_dir, const std::string& path) {
    return OwnerAlive(lock_dir + "/" + LockFileName(path));
}

std::unique_ptr<UucpLock> UucpLock::Take(const std::string& lock_dir, const std::string& path) {
    const std::string file = lock_dir + "/" + LockFileName(path);
    const std::string own = WriteOwnFile(lock_dir);
    if (own.empty()) return std::unique_ptr<UucpLock>(new UucpLock(""));
    // A stale file is removed and the link tried again; two tries leave room for one other
    // program doing the same at the same moment.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (link(own.c_str(), file.c_str()) == 0) {
            unlink(own.c_str());
            std::lock_guard lock(held_mutex);
            HeldFiles().insert(file);
            return std::unique_ptr<UucpLock>(new UucpLock(file));
        }
        if (errno != EEXIST) {
            // A folder without hard links: nothing to hold the port with but its flag.
            unlink(own.c_str());
            return std::unique_ptr<UucpLock>(new UucpLock(""));
        }
        if (OwnerAlive(file)) break;
        unlink(file.c_str());
    }
    unlink(own.c_str());
    throw SystemError(EBUSY);
}

UucpLock::~UucpLock() {
    if (file_.empty()) return;
    // Removed only while it still names this process: a program that took it for stale may
    // hold it now.
    if (LockOwner(file_) == getpid()) unlink(file_.c_str());
    std::lock_guard lock(held_mutex);
    HeldFiles().erase(file_);
}

}  // namespace bw
