#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>

#include "trace/trace_file.h"

namespace bw {
namespace {

// The descriptor's buffer and the stream on it, as one object that closes the file.
class DescriptorStream : public std::ostream {
  public:
    explicit DescriptorStream(int fd) : std::ostream(nullptr), buffer_(fd, std::ios::out) {
        rdbuf(&buffer_);
    }

  private:
    __gnu_cxx::stdio_filebuf<char> buffer_;
};

std::unique_ptr<std::ostream> Refuse(int fd, std::string& why, const char* reason) {
    if (fd >= 0) ::close(fd);
    why = reason;
    return nullptr;
}

}  // namespace

std::unique_ptr<std::ostream> OpenTraceFile(const std::string& path, std::string& why) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP) return Refuse(fd, why, "ist ein symbolischer Link");
        // A FIFO that nobody reads: opening it for writing without waiting says so.
        if (errno == ENXIO) return Refuse(fd, why, "ist keine gewöhnliche Datei");
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Refuse(fd, why, "ist keine gewöhnliche Datei");
    if (st.st_uid != ::geteuid()) return Refuse(fd, why, "gehört einem anderen Benutzer");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) != 0) return Refuse(fd, why, "lässt sich nicht leeren");
    return std::make_unique<DescriptorStream>(fd);
}

}  // namespace bw
