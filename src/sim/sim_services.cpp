#include "sim/sim_services.h"

#include <cctype>
#include <cstring>

#include "platform/linux/linux_services.h"
#include "platform/version_record.h"

namespace bw::sim {
namespace {

std::string KeyPath(const std::string& path) {
    std::string out = NormalisePath(path);
    while (!out.empty() && out.front() == '\\') out.erase(out.begin());
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    int Next() override { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }

  private:
    const Bytes& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string NormalisePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '/') c = '\\';
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

SimRegistry::SimRegistry(const Scenario& s) : keys_(s.registry) {
    // The serial-port map comes from "serial_ports" and takes the place of a key of that path.
    std::string map = KeyPath(kSerialCommKey);
    std::erase_if(keys_, [&](const RegistryKey& k) { return KeyPath(k.path) == map; });
    keys_.push_back(RegistryKey{kSerialCommKey, s.serial_ports});
}

std::optional<std::vector<RegValue>> SimRegistry::ReadKey(const std::string& path) const {
    std::string wanted = KeyPath(path);
    for (const RegistryKey& k : keys_)
        if (KeyPath(k.path) == wanted) return k.values;
    return std::nullopt;
}

std::vector<std::uint8_t> SimVersionInfo::ReadBlock(const std::string&) {
    std::vector<std::uint8_t> block;
    if (scenario_.version_kind == VersionKind::Absent) return block;
    block.resize(sizeof(VersionRecord), 0);
    // "unreadable": a block is there, but it is all zeros: no marker, no signature.
    if (scenario_.version_kind == VersionKind::Unreadable) return block;
    VersionRecord record{};
    std::memcpy(record.marker, kVersionRecordMarker, sizeof record.marker);
    record.language = kVersionLanguageGerman;
    record.fixed.dwSignature = kFixedFileInfoSignature;
    record.fixed.dwStrucVersion = 0x00010000;
    const auto& v = scenario_.version;
    record.fixed.dwFileVersionMS = (std::uint32_t{v[0]} << 16) | v[1];
    record.fixed.dwFileVersionLS = (std::uint32_t{v[2]} << 16) | v[3];
    record.fixed.dwProductVersionMS = record.fixed.dwFileVersionMS;
    record.fixed.dwProductVersionLS = record.fixed.dwFileVersionLS;
    std::memcpy(block.data(), &record, sizeof record);
    return block;
}

SimFiles::SimFiles(const Scenario& s) : firmware_(s.firmware), refusal_(s.firmware_refusal) {
    // Without a working directory the file is in no known folder, so it is never found.
    if (s.cwd) firmware_path_ = NormalisePath(*s.cwd + "\\Firmware.mot");
    // A text given in the scenario itself is held to the same bound as a file.
    if (firmware_ && firmware_->size() > kMaxReadFileSize) refusal_ = FileRefusal::kTooLarge;
}

OpenedFile SimFiles::Open(const std::string& path) {
    const bool there = (firmware_ || refusal_ != FileRefusal::kNone) && firmware_path_ &&
                       NormalisePath(path) == *firmware_path_;
    if (!there) return OpenedFile{nullptr, FileRefusal::kCannotOpen};
    if (refusal_ != FileRefusal::kNone) return OpenedFile{nullptr, refusal_};
    return OpenedFile{std::make_unique<MemorySource>(*firmware_), FileRefusal::kNone};
}

std::unique_ptr<ByteSource> SimFiles::OpenRead(const std::string& path) {
    return Open(path).source;
}

std::unique_ptr<AppendFile> SimFiles::OpenAppend(const std::string& path) {
    return OpenLinuxAppendFile(path);
}

std::int64_t SimProcess::UtcNowMs() const {
    constexpr std::int64_t kSimCalendarOrigin = 1767225600000;  // 2026-01-01T00:00:00.000Z
    return kSimCalendarOrigin + static_cast<std::int64_t>(clock_.Now());
}

}  // namespace bw::sim
