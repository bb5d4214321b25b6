#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "linux_services.h"
#include "platform/version_record.h"

namespace bw {
namespace {

constexpr std::size_t kMarkerSize = sizeof(VersionRecord::marker);

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool SignatureValid(const std::uint8_t* record, std::size_t available) {
    if (available < sizeof(VersionRecord)) return false;
    std::uint32_t signature;
    std::memcpy(&signature, record + offsetof(VersionRecord, fixed), sizeof signature);
    return signature == kFixedFileInfoSignature;
}

class LinuxVersionInfo : public VersionInfo {
  public:
    std::vector<std::uint8_t> ReadBlock(const std::string& exe_path) override {
        std::vector<std::uint8_t> file = ReadFile(exe_path);
        const auto* marker = reinterpret_cast<const std::uint8_t*>(kVersionRecordMarker);
        // The marker also appears in the program's code as a plain string constant (followed
        // by its terminating zero); the record is the occurrence with a valid signature, or
        // else the first one that is not that constant.
        const std::uint8_t* chosen = nullptr;
        const std::boyer_moore_horspool_searcher find_marker(marker, marker + kMarkerSize);
        for (auto it = file.begin(); (it = std::search(it, file.end(), find_marker)) != file.end();
             ++it) {
            const std::uint8_t* at = &*it;
            std::size_t available = static_cast<std::size_t>(file.data() + file.size() - at);
            if (SignatureValid(at, available)) {
                chosen = at;
                break;
            }
            bool string_constant = available > kMarkerSize && at[kMarkerSize] == 0;
            if (!chosen && !string_constant) chosen = at;
        }
        if (!chosen) return {};
        std::size_t available = static_cast<std::size_t>(file.data() + file.size() - chosen);
        return std::vector<std::uint8_t>(chosen,
                                         chosen + std::min(available, sizeof(VersionRecord)));
    }
};

}  // namespace

std::unique_ptr<VersionInfo> MakeLinuxVersionInfo() {
    return std::make_unique<LinuxVersionInfo>();
}

}  // namespace bw
