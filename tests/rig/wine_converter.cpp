// Run once in the rig's Wine prefix before brennwerk.exe: leaves in the prefix what the FTDI
// driver leaves on Windows for a converter on a COM port, which Wine has no driver to do:
//   - the device's name in the DOS device namespace, FTDIBUS#VID_0403+PID_6001+<serial>A#0000#{…},
//     a link to the COM port's device;
//   - its key ...\Enum\FTDIBUS\VID_0403+PID_6001+<serial>A\0000\Device Parameters with PortName;
//   - the port in HARDWARE\DEVICEMAP\SERIALCOMM.
// The COM port itself is Wine's own, a link in the prefix's dosdevices to the converter's tty.
//   usage: rig_wine_converter COMn SERIAL
// The name is made permanent: it stays while the prefix's wineserver runs (started with -p).
// Prints the namespace's names that start with FTDIBUS and exits 0 when the name is listed.

#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kInterfaceClass[] = "{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
const char kDriverDevice[] = "\\Device\\VCP0";

using CreateLinkFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PUNICODE_STRING);

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// DefineDosDevice cannot be used: Wine cuts names longer than a few characters.
bool CreatePermanentLink(const std::string& name, const std::string& target) {
    // Through a plain function pointer type, which any other function pointer type casts from.
    auto create = reinterpret_cast<CreateLinkFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtCreateSymbolicLinkObject")));
    if (!create) return false;
    std::wstring link = Wide("\\??\\" + name), dest = Wide(target);
    UNICODE_STRING link_u{static_cast<USHORT>(link.size() * 2),
                          static_cast<USHORT>(link.size() * 2), link.data()};
    UNICODE_STRING dest_u{static_cast<USHORT>(dest.size() * 2),
                          static_cast<USHORT>(dest.size() * 2), dest.data()};
    OBJECT_ATTRIBUTES attr{};
    InitializeObjectAttributes(&attr, &link_u, OBJ_CASE_INSENSITIVE | OBJ_PERMANENT, nullptr,
                               nullptr);
    HANDLE h = nullptr;
    const NTSTATUS status = create(&h, 0x000F0001 /* SYMBOLIC_LINK_ALL_ACCESS */, &attr, &dest_u);
    if (status < 0) {
        std::fprintf(stderr, "rig_wine_converter: link %s: status 0x%08lx\n", name.c_str(),
                     static_cast<unsigned long>(status));
        return false;
    }
    CloseHandle(h);
    return true;
}

// True when SERIALCOMM already lists the port (Wine lists the COM ports it made itself).
bool PortListed(const std::string& port) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    bool listed = false;
    for (DWORD i = 0; !listed; ++i) {
        char name[256], data[256] = {};
        DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data),
                          &data_size) != ERROR_SUCCESS)
            break;
        listed = type == REG_SZ && lstrcmpiA(data, port.c_str()) == 0;
    }
    RegCloseKey(key);
    return listed;
}

bool SetString(const std::string& key_path, const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG rc =
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The device a DOS name points at, or empty.
std::string Target(const std::string& name) {
    char target[1024] = {};
    return QueryDosDeviceA(name.c_str(), target, sizeof target) ? target : "";
}

std::vector<std::string> ListedNames();

bool Listed(const std::string& name) {
    for (const std::string& n : ListedNames())
        if (n == name) return true;
    return false;
}

std::vector<std::string> ListedNames() {
    std::vector<char> buffer(1 << 20);
    const DWORD n = QueryDosDeviceA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::vector<std::string> names;
    for (DWORD at = 0; at < n && buffer[at];) {
        names.emplace_back(buffer.data() + at);
        at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rig_wine_converter COMn SERIAL\n");
        return 2;
    }
    const std::string port = argv[1], serial_part = std::string(argv[2]) + "A";
    const std::string id = "VID_0403+PID_6001+" + serial_part;
    const std::string name = "FTDIBUS#" + id + "#0000#" + kInterfaceClass;
    std::string device = Target(port);
    if (device.empty()) device = kDriverDevice;

    bool ok =
        SetString("System\\CurrentControlSet\\Enum\\FTDIBUS\\" + id + "\\0000\\Device Parameters",
                  "PortName", port);
    if (!PortListed(port))
        ok = SetString("HARDWARE\\DEVICEMAP\\SERIALCOMM", kDriverDevice, port) && ok;
    if (!Listed(name)) ok = CreatePermanentLink(name, device) && ok;  // else left by an earlier run

    bool listed = false;
    for (const std::string& n : ListedNames()) {
        if (n.rfind("FTDIBUS", 0) != 0) continue;
        std::printf("%s -> %s\n", n.c_str(), Target(n).c_str());
        listed = listed || n == name;
    }
    std::printf("%s -> %s\n", port.c_str(), device.c_str());
    return ok && listed ? 0 : 1;
}
