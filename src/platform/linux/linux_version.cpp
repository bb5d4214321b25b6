// The program's version on Linux: the one the build states (BRENNWERK_FILE_VERSION in the
// top-level CMakeLists, handed to this file as BW_FILE_VERSION "a,b,c,d"). The program reads
// it as a value; nothing is looked up in the executable's file.

#include "linux_services.h"

namespace bw {
namespace {

class LinuxVersionInfo : public VersionInfo {
  public:
    ExecutableVersion Read() const override {
        return {ExecutableVersion::State::kRead, {BW_FILE_VERSION}, kVersionLanguageGerman};
    }
};

}  // namespace

std::unique_ptr<VersionInfo> MakeLinuxVersionInfo() {
    return std::make_unique<LinuxVersionInfo>();
}

}  // namespace bw
