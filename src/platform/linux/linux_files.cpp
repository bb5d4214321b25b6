#include "linux_services.h"
#include "platform/stdio_file.h"

namespace bw {
namespace {

class LinuxFiles : public Files {
  public:
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override {
        // Binary: the platform's text-file reader does the text mode's work itself.
        return OpenBinaryFile(path);
    }
    char PathSeparator() const override { return '/'; }
};

}  // namespace

std::unique_ptr<Files> MakeLinuxFiles() {
    return std::make_unique<LinuxFiles>();
}

}  // namespace bw
