// The system's views of its serial ports: the registry, the DOS device namespace and the
// test opening of a port.

#include <vector>

#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

// A key opened with RegOpenKeyA, closed with RegCloseKey on every path.
class OpenKey {
  public:
    explicit OpenKey(const std::string& path) {
        if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// The name and type of value `index`, or nothing past the last one.
std::optional<RegValue> EnumValue(HKEY key, DWORD index, DWORD max_name) {
    std::vector<char> name(max_name + 1);
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD type = 0;
    if (RegEnumValueA(key, index, name.data(), &name_size, nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS)
        return std::nullopt;
    RegValue value;
    value.name.assign(name.data(), name_size);
    value.type = type;
    return value;
}

// The value's data as RegQueryValueExA reports it; a string that the system stored without
// its terminating zero gets one, so whoever reads it as text stays inside the data.
bool ReadData(HKEY key, RegValue& value) {
    DWORD size = 0;
    if (RegQueryValueExA(key, value.name.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    value.data.resize(size);
    if (size > 0 && RegQueryValueExA(key, value.name.c_str(), nullptr, nullptr, value.data.data(),
                                     &size) != ERROR_SUCCESS)
        return false;
    value.data.resize(size);
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ;
    if (text && (value.data.empty() || value.data.back() != 0)) value.data.push_back(0);
    return true;
}

class Win32Registry : public Registry {
  public:
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override {
        std::string sub = path;
        while (!sub.empty() && sub.front() == '\\') sub.erase(sub.begin());
        OpenKey key(sub);
        if (!key.get()) return std::nullopt;
        DWORD count = 0, max_name = 0;
        if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &count, &max_name, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<RegValue> values;
        for (DWORD i = 0; i < count; ++i) {
            std::optional<RegValue> value = EnumValue(key.get(), i, max_name);
            if (!value) break;
            if (ReadData(key.get(), *value)) values.push_back(std::move(*value));
        }
        return values;
    }
};

class Win32DeviceNamespace : public DeviceNamespace {
  public:
    std::optional<std::vector<std::string>> Names() const override {
        // The names do not always fit into 64 KiB on a crowded system: the buffer grows.
        for (DWORD size = 65535; size <= 16u * 1024 * 1024; size *= 4) {
            std::vector<char> buffer(size);
            DWORD n = QueryDosDeviceA(nullptr, buffer.data(), size);
            if (n == 0) {
                if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) continue;
                return std::nullopt;
            }
            std::vector<std::string> names;
            for (DWORD at = 0; at < n && buffer[at] != '\0';) {
                std::string name(buffer.data() + at);
                at += static_cast<DWORD>(name.size()) + 1;
                names.push_back(std::move(name));
            }
            return names;
        }
        return std::nullopt;
    }
};

class Win32PortProbe : public PortProbe {
  public:
    bool CanOpen(const std::string& path) override {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }
};

}  // namespace

std::unique_ptr<Registry> MakeWin32Registry() {
    return std::make_unique<Win32Registry>();
}

std::unique_ptr<DeviceNamespace> MakeWin32DeviceNamespace() {
    return std::make_unique<Win32DeviceNamespace>();
}

std::unique_ptr<PortProbe> MakeWin32PortProbe() {
    return std::make_unique<Win32PortProbe>();
}

}  // namespace bw
