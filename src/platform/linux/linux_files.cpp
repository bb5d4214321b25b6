#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "linux_services.h"
#include "platform/stdio_file.h"

namespace bw {
namespace {

class LinuxFiles : public Files {
  public:
    OpenedFile Open(const std::string& path) override { return OpenRegularFile(path); }
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override {
        return Open(path).source;
    }
    char PathSeparator() const override { return '/'; }
    std::unique_ptr<AppendFile> OpenAppend(const std::string& path,
                                           WriteRefusal* why = nullptr) override {
        return OpenLinuxAppendFile(path, why);
    }
    StateLog StateRunLog() override { return LinuxStateRunLog(); }
};

OpenedFile Refuse(int fd, FileRefusal why) {
    ::close(fd);
    return RefusedFile(why);
}

}  // namespace

OpenedFile OpenRegularFile(const std::string& path, std::uint64_t max_size) {
    struct stat st {};
    // Looked at before opening: opening a device can act on it (a serial line raises its modem
    // lines), even if nothing is ever read.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return RefusedFile(FileRefusal::kCannotOpen);
    // Should something else take the file's place in between, the opening still never waits (a
    // FIFO waits for a writer otherwise), and the check of what was opened refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return RefusedFile(FileRefusal::kCannotOpen);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Refuse(fd, FileRefusal::kCannotOpen);
    if (static_cast<std::uint64_t>(st.st_size) > max_size)
        return Refuse(fd, FileRefusal::kTooLarge);
    // The descriptor stays non-blocking: reading a regular file never waits anyway, and a
    // pseudo-file that poses as one (such as /proc/kmsg) then ends instead of waiting.
    // Binary: the platform's text-file reader does the text mode's work itself.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) return Refuse(fd, FileRefusal::kCannotOpen);
    return OpenedFile{AdoptFile(file, max_size), FileRefusal::kNone};
}

std::unique_ptr<Files> MakeLinuxFiles() {
    return std::make_unique<LinuxFiles>();
}

}  // namespace bw
