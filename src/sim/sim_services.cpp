/*
 * Answers the simulated PC's registry, device-namespace, version, file and clock queries from the
 * scenario, and keeps the registry and the device namespace in step as converters are plugged in
 * and taken away. Paths and names are compared through NormalisePath, so letter case, '/' against
 * '\' and doubled separators never make two names differ. A plug adds the converter's driver key
 * and serial-port map entry in SimRegistry and its names in SimDeviceNamespace. On removal, the
 * namespace finds which converter names belong to the port through the registry's driver keys,
 * which SimRegistry::RemovePort leaves in place.
 */
#include "sim/sim_services.h"

#include <cctype>

#include "platform/linux/linux_services.h"
#include "ports/converter_name.h"

namespace bw::sim {
namespace {

// Leading and trailing separators are also dropped, so "\Hardware//X\" and "hardware\x" name the
// same key.
std::string KeyPath(const std::string& path) {
    std::string out = NormalisePath(path);
    while (!out.empty() && out.front() == '\\') out.erase(out.begin());
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return NormalisePath(a) == NormalisePath(b);
}

RegValue StringValue(const std::string& name, const std::string& text) {
    // REG_SZ data is the text's bytes plus a terminating zero, so "COM5" is stored as five bytes.
    RegValue v{name, REG_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
    v.data.push_back(0);
    return v;
}

// A REG_SZ value's text up to its terminating zero; nothing for a value of another type.
std::optional<std::string> TextOf(const RegValue& v) {
    if (v.type != REG_SZ) return std::nullopt;
    std::string text(v.data.begin(), v.data.end());
    // Without a zero, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

// The converter's first interface carries the letter A after the serial number.
constexpr const char* kInterfaceLetter = "A";
constexpr const char* kConverterNameTail = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

// Hands out the bytes one at a time and -1 once they run out. It keeps a reference, not a copy, so
// the Bytes it reads must outlive it; here they are SimFiles' firmware_.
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
        // A separator right after another is skipped, so "C:\\a//b" becomes "c:\a\b".
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

SimRegistry::SimRegistry(const Scenario& s) : keys_(s.registry) {
    // The serial-port map comes from "serial_ports" and takes the place of a key of that path.
    std::string map = KeyPath(kSerialCommKey);
    // Any scenario key at the map's path is dropped, so exactly one serial-port map key exists,
    // filled from "serial_ports".
    std::erase_if(keys_, [&](const RegistryKey& k) { return KeyPath(k.path) == map; });
    keys_.push_back(RegistryKey{kSerialCommKey, s.serial_ports});
}

std::optional<std::vector<RegValue>> SimRegistry::ReadKey(const std::string& path) const {
    std::string wanted = KeyPath(path);
    for (const RegistryKey& k : keys_)
        if (KeyPath(k.path) == wanted) return k.values;
    return std::nullopt;
}

std::vector<RegValue>& SimRegistry::Key(const std::string& path) {
    for (RegistryKey& k : keys_)
        if (KeyPath(k.path) == KeyPath(path)) return k.values;
    keys_.push_back(RegistryKey{path, {}});
    return keys_.back().values;
}

void SimRegistry::AddConverter(const std::string& serial, const std::string& port) {
    std::vector<RegValue>& key = Key(ConverterKeyPath(serial + kInterfaceLetter));
    // The old PortName goes first, so plugging the same serial number in again leaves a single
    // value naming the latest port.
    std::erase_if(key, [](const RegValue& v) { return SameName(v.name, "PortName"); });
    key.push_back(StringValue("PortName", port));
    std::vector<RegValue>& map = Key(kSerialCommKey);
    // Value names count plugs and are never reused: after one plug and its removal, the next plug
    // adds "\Device\VCP1".
    map.push_back(StringValue("\\Device\\VCP" + std::to_string(plugged_++), port));
}

void SimRegistry::RemovePort(const std::string& port) {
    std::erase_if(Key(kSerialCommKey), [&](const RegValue& v) {
        const std::optional<std::string> text = TextOf(v);
        return text && SameName(*text, port);
    });
}

std::optional<std::string> SimRegistry::PortNameOfConverter(const std::string& name) const {
    const std::optional<ConverterParts> parts = ConverterPartsOf(name);
    if (!parts) return std::nullopt;
    std::optional<std::vector<RegValue>> key = ReadKey(ConverterKeyPath(parts->serial_part));
    if (!key) key = ReadKey(ConverterKeyPath(parts->whole_part));
    if (!key) return std::nullopt;
    for (const RegValue& v : *key)
        if (SameName(v.name, "PortName")) return TextOf(v);
    return std::nullopt;
}

void SimDeviceNamespace::AddConverter(const std::string& serial, const std::string& port) {
    // A namespace whose query fails stays failing; no names are added to it.
    if (!names_) return;
    names_->push_back(port);
    names_->push_back(ConverterDeviceName(serial));
}

void SimDeviceNamespace::RemovePort(const std::string& port, const SimRegistry& registry) {
    if (!names_) return;
    std::erase_if(*names_, [&](const std::string& name) {
        const std::optional<std::string> converter_port = registry.PortNameOfConverter(name);
        // A converter name also goes when its driver key's PortName is this port; that key
        // survives SimRegistry::RemovePort, so the two removals may come in either order.
        return SameName(name, port) || (converter_port && SameName(*converter_port, port));
    });
}

std::string ConverterDeviceName(const std::string& serial) {
    return std::string(kConverterPrefix) + serial + kInterfaceLetter + kConverterNameTail;
}

ExecutableVersion SimVersionInfo::Read() const {
    switch (scenario_.version_kind) {
        case VersionKind::Absent:
            return {};
        case VersionKind::Unreadable:
            return {ExecutableVersion::State::kUnreadable};
        case VersionKind::Present:
            break;
    }
    return {ExecutableVersion::State::kRead, scenario_.version, kVersionLanguageGerman};
}

SimFiles::SimFiles(const Scenario& s) : firmware_(s.firmware), refusal_(s.firmware_refusal) {
    // Without a working directory the file is in no known folder, so it is never found.
    if (s.cwd) firmware_path_ = NormalisePath(*s.cwd + "\\Firmware.mot");
    // A text given in the scenario itself is held to the same bound as a file.
    if (firmware_ && firmware_->size() > kMaxReadFileSize) refusal_ = FileRefusal::kTooLarge;
}

OpenedFile SimFiles::Open(const std::string& path) {
    // The file counts as there when it has contents or a refusal and the path matches; a refusal,
    // such as kTooLarge set by the constructor, wins over the contents.
    const bool there = (firmware_ || refusal_ != FileRefusal::kNone) && firmware_path_ &&
                       NormalisePath(path) == *firmware_path_;
    if (!there) return OpenedFile{nullptr, FileRefusal::kCannotOpen};
    if (refusal_ != FileRefusal::kNone) return OpenedFile{nullptr, refusal_};
    return OpenedFile{std::make_unique<MemorySource>(*firmware_), FileRefusal::kNone};
}

std::unique_ptr<ByteSource> SimFiles::OpenRead(const std::string& path) {
    // The refusal reason is dropped: a missing or refused file gives null.
    return Open(path).source;
}

std::unique_ptr<AppendFile> SimFiles::OpenAppend(const std::string& path, WriteRefusal* why) {
    return OpenLinuxAppendFile(path, why);
}

StateLog SimFiles::StateRunLog() {
    return LinuxStateRunLog("brennwerk-sim");
}

std::int64_t SimProcess::UtcNowMs() const {
    // The clock's milliseconds are added to a fixed origin; the cast truncates, so a clock at
    // 1500.7 ms gives origin + 1500.
    constexpr std::int64_t kSimCalendarOrigin = 1767225600000;  // 2026-01-01T00:00:00.000Z
    return kSimCalendarOrigin + static_cast<std::int64_t>(clock_.Now());
}

}  // namespace bw::sim
