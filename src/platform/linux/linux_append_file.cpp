// Appending records on Linux: O_APPEND makes each write land whole at the file's end, also
// with another process appending to the same file; fdatasync puts it on the disk.

#include <fcntl.h>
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
        ssize_t written;
        do {
            written = write(fd_, bytes.data(), bytes.size());
        } while (written < 0 && errno == EINTR);
        if (written != static_cast<ssize_t>(bytes.size())) return false;
        return fdatasync(fd_) == 0;
    }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenLinuxAppendFile(const std::string& path) {
    // Not following a link and not waiting: a FIFO or a device in its place is refused below.
    const int fd = open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<LinuxAppendFile>(fd);
}

}  // namespace bw
