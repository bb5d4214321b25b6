// Appending records on Linux: O_APPEND makes each write land whole at the file's end, also
// with another process appending to the same file; fdatasync puts it on the disk. A write the
// disk cuts short (a full file system) is taken back, so that a reader finds whole lines only.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux_services.h"

namespace bw {
namespace {

class LinuxAppendFile : public AppendFile {
  public:
    explicit LinuxAppendFile(int fd) : fd_(fd) {}
    ~LinuxAppendFile() override { close(fd_); }
    LinuxAppendFile(const LinuxAppendFile&) = delete;
    LinuxAppendFile& operator=(const LinuxAppendFile&) = delete;

    bool Append(const std::string& bytes) override {
        // The file's end is looked at and written under the advisory lock that every writer of
        // this program takes, so that none reads another's line while it is being written. A
        // lock held for long (by another program) is not waited for: the write's append mode
        // alone keeps the lines whole then.
        const bool locked = LockFor(kLockWaitMs);
        const off_t before = Size();
        // A line left without its end (by a writer that died, or a system that did not take
        // its writes back) would swallow this record: it gets its line end first.
        const std::string line = locked && EndsOpen(before) ? "\n" + bytes : bytes;
        const ssize_t written = WriteOnce(line);
        const bool whole = written == static_cast<ssize_t>(line.size()) && fdatasync(fd_) == 0;
        if (!whole && locked) TakeBack(before, written);
        if (locked) flock(fd_, LOCK_UN);
        return whole;
    }

  private:
    static constexpr int kLockWaitMs = 1000;

    bool LockFor(int ms) const {
        for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; ++waited) {
            if (errno != EWOULDBLOCK || waited >= ms) return false;
            usleep(1000);
        }
        return true;
    }

    off_t Size() const {
        struct stat st {};
        return fstat(fd_, &st) == 0 ? st.st_size : -1;
    }

    bool EndsOpen(off_t size) const {
        char last = '\n';
        return size > 0 && pread(fd_, &last, 1, size - 1) == 1 && last != '\n';
    }

    ssize_t WriteOnce(const std::string& line) const {
        ssize_t written;
        do {
            written = write(fd_, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        return written;
    }

    // What this append wrote is cut off again, when nothing else has been appended since (the
    // file then ends exactly where this write ended); a part of a line never stays behind.
    void TakeBack(off_t before, ssize_t written) const {
        if (written <= 0 || before < 0) return;
        if (Size() == before + written && ftruncate(fd_, before) == 0) fdatasync(fd_);
    }

    int fd_;
};

}  // namespace

WriteRefusal WriteRefusalOf(int error) {
    switch (error) {
        case EISDIR:
            return WriteRefusal::kFolder;
        case ENOENT:
        case ENOTDIR:
            return WriteRefusal::kMissingFolder;
        case EACCES:
        case EPERM:
            return WriteRefusal::kNotPermitted;
        case EROFS:
            return WriteRefusal::kReadOnly;
        case ELOOP:
            return WriteRefusal::kLink;
        case ENOSPC:
        case EDQUOT:
            return WriteRefusal::kNoSpace;
        default:
            return WriteRefusal::kOther;
    }
}

std::unique_ptr<AppendFile> OpenLinuxAppendFile(const std::string& path, WriteRefusal* why) {
    const auto refuse = [why](WriteRefusal refusal) -> std::unique_ptr<AppendFile> {
        if (why) *why = refusal;
        return nullptr;
    };
    // Not following a link and not waiting: a FIFO or a device in its place is refused below.
    // Read access too where it is granted, to look at the file's last byte.
    constexpr int kFlags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | kFlags, 0644);
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | kFlags, 0644);
    if (fd < 0) return refuse(WriteRefusalOf(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return refuse(WriteRefusal::kNotRegular);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (why) *why = WriteRefusal::kNone;
    return std::make_unique<LinuxAppendFile>(fd);
}

}  // namespace bw
