// The lock file is made complete under a name of its own and then linked to its lock name, so
// that nobody ever reads a half-written one (and takes it for stale) and of two programs taking
// it at the same moment exactly one succeeds. The lock folder is writable for everybody: what
// stands there under a lock name may be a FIFO or a link to a tty placed by anyone, so a lock
// file is read only when it is a regular file, opened without following a link and without
// waiting; anything else holds the port.

#include "platform/linux/linux_uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/escaped_text.h"
#include "platform/linux/linux_serial_errors.h"

namespace bw {

namespace {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return FileId{st.st_dev, st.st_ino};
}

// The lock files this process holds, with the file each is: one naming this process that is
// not among them was left by an earlier process that had the same id. A link and its entry
// here are made under the mutex, so that another thread never sees the one without the other.
std::mutex held_mutex;
std::map<std::string, FileId>& HeldFiles() {
    static std::map<std::string, FileId> files;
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

// The highest process id the system hands out; the kernel's own limit when it cannot be read.
long PidMax() {
    static const long max = [] {
        long value = 4194304;  // PID_MAX_LIMIT on 64-bit systems
        if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "re")) {
            long read = 0;
            if (std::fscanf(f, "%ld", &read) == 1 && read > 0) value = read;
            std::fclose(f);
        }
        return value;
    }();
    return max;
}

// The owner's process id in ASCII, or as a 4-byte integer in old tools; 0 for anything that
// is no id of a process (out of range, negative, no digits).
long OwnerIn(const char* text, ssize_t size) {
    long long pid = 0;
    if (size == 4 && std::strspn(text, " 0123456789\n") != 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text, 4);
        pid = binary;
    } else if (size > 0) {
        char* end = nullptr;
        errno = 0;
        pid = std::strtoll(text, &end, 10);
        if (errno != 0 || end == text) pid = 0;
    }
    return pid >= 1 && pid <= PidMax() ? static_cast<long>(pid) : 0;
}

// kStaleOfOther: stale, but another user's in a folder with the sticky bit (/run/lock), where
// only its owner (or root) may replace or remove it.
enum class Holder { kNobody, kStale, kLive, kNotAFile, kStaleOfOther };

// A lock name's file, open for reading, and what it says.
struct LockView {
    int fd = -1;
    FileId id;
    Holder holder = Holder::kNobody;
    long pid = 0;  // the process id it names (0: none)

    LockView() = default;
    LockView(const LockView&) = delete;
    LockView& operator=(const LockView&) = delete;
    ~LockView() {
        if (fd >= 0) close(fd);
    }
};

Holder HolderOf(const std::string& file, long pid) {
    if (pid == 0) return Holder::kStale;
    if (pid == getpid()) return HeldHere(file) ? Holder::kLive : Holder::kStale;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? Holder::kLive : Holder::kStale;
}

void ReadHolder(const std::string& file, LockView& view) {
    char text[32] = {};
    const ssize_t size = pread(view.fd, text, sizeof text - 1, 0);
    view.pid = size > 0 ? OwnerIn(text, size) : 0;
    view.holder = HolderOf(file, view.pid);
}

// True when this process may not replace the file `st` in `lock_dir`: the folder's sticky bit
// leaves that to the file's owner, the folder's owner and root.
bool OthersInStickyFolder(const std::string& lock_dir, const struct stat& st) {
    struct stat dir {};
    const uid_t me = geteuid();
    return stat(lock_dir.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && me != 0 &&
           st.st_uid != me && dir.st_uid != me;
}

// Says once per file on standard error why the port counts as held, and what to do.
void TellStaleOfOther(const std::string& file, long pid) {
    static std::mutex told_mutex;
    static std::map<std::string, bool> told;
    std::lock_guard lock(told_mutex);
    if (told[file]) return;
    told[file] = true;
    const std::string shown = EscapeControls(file);
    const std::string owner = pid != 0 ? "Prozess " + std::to_string(pid) + " läuft nicht mehr"
                                       : "ohne gültige Prozessnummer";
    std::fprintf(stderr,
                 "brennwerk: %s ist eine verwaiste Sperrdatei eines anderen Benutzers (%s), die "
                 "dieser Benutzer nicht ersetzen darf: der Port gilt als belegt. Abhilfe: die "
                 "Datei entfernen (sudo rm %s) oder den Rechner neu starten.\n",
                 shown.c_str(), owner.c_str(), shown.c_str());
}

// Says once per file on standard error why the port counts as held.
void TellNotAFile(const std::string& file) {
    static std::mutex told_mutex;
    static std::map<std::string, bool> told;
    std::lock_guard lock(told_mutex);
    if (told[file]) return;
    told[file] = true;
    std::fprintf(stderr,
                 "brennwerk: %s ist keine gewöhnliche Datei (ein Verweis, eine FIFO, ein Gerät): "
                 "der Port gilt als belegt.\n",
                 EscapeControls(file).c_str());
}

// A symbolic link is not followed (O_NOFOLLOW), a FIFO opens at once and is never read
// (O_NONBLOCK); what is not a regular file holds the port. A file that cannot be read for
// another reason (another user's, not readable) holds it as well: its holder cannot be told.
void OpenLock(const std::string& lock_dir, const std::string& file, LockView& view) {
    view.fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (view.fd < 0) {
        view.holder = errno == ENOENT                    ? Holder::kNobody
                      : errno == ELOOP || errno == ENXIO ? Holder::kNotAFile
                                                         : Holder::kLive;
    } else {
        struct stat st {};
        if (fstat(view.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            view.holder = Holder::kNotAFile;
        } else {
            view.id = IdOf(st);
            ReadHolder(file, view);
            if (view.holder == Holder::kStale && OthersInStickyFolder(lock_dir, st))
                view.holder = Holder::kStaleOfOther;
        }
    }
    if (view.holder == Holder::kNotAFile) TellNotAFile(file);
    if (view.holder == Holder::kStaleOfOther) TellStaleOfOther(file, view.pid);
}

// What keeps this process from the port: a live holder, or a file it may not look at or replace.
bool HoldsThePort(Holder holder) {
    return holder == Holder::kLive || holder == Holder::kNotAFile ||
           holder == Holder::kStaleOfOther;
}

// A complete lock file of this process under an unpredictable name of its own in the folder
// (made new, never through a link); "" when the folder takes no file.
std::string WriteOwnFile(const std::string& lock_dir, FileId& id) {
    std::string own = lock_dir + "/LTMP.XXXXXX";
    const int fd = mkostemp(own.data(), O_CLOEXEC);
    if (fd < 0) return "";
    char text[16];
    const int size = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
    struct stat st {};
    const bool written =
        fchmod(fd, 0644) == 0 && write(fd, text, size) == size && fstat(fd, &st) == 0;
    close(fd);
    id = IdOf(st);
    if (written) return own;
    unlink(own.c_str());
    return "";
}

// Links `own` to the lock name (an existing file stays) or, with `replace`, puts it in place
// of the stale file there; on success this process holds the lock.
bool PutInPlace(const std::string& own, const std::string& file, FileId id, bool replace) {
    std::lock_guard lock(held_mutex);
    const int done = replace ? rename(own.c_str(), file.c_str()) : link(own.c_str(), file.c_str());
    if (done != 0) return false;
    HeldFiles()[file] = id;
    return true;
}

// Replaces the stale file `view` holds open. Its advisory lock makes the other programs that
// found the same stale file wait their turn; the one that gets it second finds the lock name
// leading to another file by then, and reads that one again.
bool ReplaceStale(const std::string& own, const std::string& file, FileId id, LockView& view) {
    if (flock(view.fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct stat now {};
    if (lstat(file.c_str(), &now) != 0 || !(IdOf(now) == view.id)) return false;
    ReadHolder(file, view);
    return view.holder == Holder::kStale && PutInPlace(own, file, id, true);
}

}  // namespace

bool UucpLockHeld(const std::string& lock_dir, const std::string& path) {
    LockView view;
    OpenLock(lock_dir, lock_dir + "/" + LockFileName(path), view);
    return HoldsThePort(view.holder);
}

std::unique_ptr<UucpLock> UucpLock::Take(const std::string& lock_dir, const std::string& path) {
    const std::string file = lock_dir + "/" + LockFileName(path);
    FileId id;
    const std::string own = WriteOwnFile(lock_dir, id);
    if (own.empty()) return std::unique_ptr<UucpLock>(new UucpLock(""));
    // A few tries leave room for other programs taking or leaving the lock at the same moment.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (PutInPlace(own, file, id, false)) {
            unlink(own.c_str());
            return std::unique_ptr<UucpLock>(new UucpLock(file));
        }
        if (errno != EEXIST) {
            // A folder without hard links: nothing to hold the port with but its flag.
            unlink(own.c_str());
            return std::unique_ptr<UucpLock>(new UucpLock(""));
        }
        LockView view;
        OpenLock(lock_dir, file, view);
        if (HoldsThePort(view.holder)) break;
        if (view.holder == Holder::kStale && ReplaceStale(own, file, id, view))
            return std::unique_ptr<UucpLock>(new UucpLock(file));  // `own` is the lock now
    }
    unlink(own.c_str());
    throw SystemError(EBUSY);
}

UucpLock::~UucpLock() {
    if (file_.empty()) return;
    std::lock_guard lock(held_mutex);
    // Removed only while the name still leads to the file this process put there: a program
    // that took it for stale (after this process's id was reused) may hold it now.
    struct stat st {};
    const auto held = HeldFiles().find(file_);
    if (held != HeldFiles().end() && lstat(file_.c_str(), &st) == 0 && IdOf(st) == held->second)
        unlink(file_.c_str());
    if (held != HeldFiles().end()) HeldFiles().erase(held);
}

}  // namespace bw
