/*
 * Reports the working directory through getcwd, doubling the buffer from 256 bytes while the path
 * does not fit, and gives nothing on any other failure.
 */
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "linux_services.h"

namespace bw {
namespace {

class LinuxWorkingDirectory : public WorkingDirectory {
  public:
    std::optional<std::string> Current() const override {
        std::vector<char> buffer(256);
        while (!getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE) return std::nullopt;  // removed or unreadable
            buffer.resize(buffer.size() * 2);
        }
        return std::string(buffer.data());
    }
};

}  // namespace

std::unique_ptr<WorkingDirectory> MakeLinuxWorkingDirectory() {
    return std::make_unique<LinuxWorkingDirectory>();
}

}  // namespace bw
