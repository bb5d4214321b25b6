/*
 * Implements the header's test helpers on top of Win32 calls, so the tests see only std::string,
 * void* and plain structs and never the Windows headers. The registry helpers write and remove
 * values under HKEY_LOCAL_MACHINE. Each device-name helper has a removing partner that must get
 * the same name and target, or the handle that creation returned. Text crosses the boundary as
 * UTF-8: the file and folder helpers widen it for the UTF-16 calls, and the window readers narrow
 * what they read. The window helpers either read a window's state or send what an operator's
 * action would; PressOk posts instead, so its effect waits for Pump or the box's own message loop.
 */
#include "support_win32.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <winternl.h>
// clang-format on

#include <vector>

namespace bw::wintest {
namespace {

// A plain cast that lets every helper take an HWND as void*, keeping windows.h out of the header.
HWND W(void* hwnd) {
    return static_cast<HWND>(hwnd);
}

LONG_PTR Style(void* hwnd) {
    return GetWindowLongPtrW(W(hwnd), GWL_STYLE);
}

// With -1 as the input length, the first call counts the terminator, so the string is sized n - 1
// and the second call writes the terminator into the string's own end slot; for example, L"Süd"
// gives n = 5 and a 4-byte string. A failed count (0) gives "".
std::string Narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    return s;
}

// The mirror of Narrow: "Süd" in UTF-8 is 4 bytes plus the terminator, so n = 4 and the wide
// string holds 3 characters.
std::wstring Widen(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    return w;
}

}  // namespace

// REG_SZ data must include its terminator, hence size() + 1. RegSetKeyValue creates any missing
// keys along the path.
bool AddString(const std::string& key, const std::string& name, const std::string& value) {
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool AddDword(const std::string& key, const std::string& name, std::uint32_t value) {
    DWORD v = value;
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), REG_DWORD, &v,
                           sizeof v) == ERROR_SUCCESS;
}

// The result is ignored, so deleting a value or key that is already gone is not an error.
void DeleteValue(const std::string& key, const std::string& name) {
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str());
}

// Both results are ignored, so this runs harmlessly in a teardown after a setup that never created
// the key.
void DeleteTree(const std::string& key) {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
}

// A key that cannot be opened yields an empty list. The loop asks for index 0, 1, 2… and stops at
// the first call that does not return success, which past the last value is the end of the
// enumeration.
std::vector<std::string> ValueNames(const std::string& key) {
    std::vector<std::string> names;
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // On input, size is the buffer's capacity. On success it is the name's length without the
        // terminator, which is the length emplace_back takes.
        DWORD size = sizeof name;
        if (RegEnumValueA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    RegCloseKey(h);
    return names;
}

// INVALID_HANDLE_VALUE is mapped to null, so callers test a single value and Release can skip it.
void* Hold(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void Release(void* handle) {
    if (handle) CloseHandle(handle);
}

// With DDD_RAW_TARGET_PATH the target is an object-manager path such as \Device\Null, taken as it
// stands.
bool DefineDeviceName(const std::string& name, const std::string& target) {
    return DefineDosDeviceA(DDD_RAW_TARGET_PATH, name.c_str(), target.c_str()) != 0;
}

// DDD_EXACT_MATCH_ON_REMOVE removes only the definition whose target matches, so the caller must
// pass the same target it defined.
void RemoveDeviceName(const std::string& name, const std::string& target) {
    DefineDosDeviceA(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                     name.c_str(), target.c_str());
}

// The function is resolved from ntdll at run time, so a missing export yields null instead of
// failing to load. The link is a temporary object, so closing the returned handle
// (RemoveLongDeviceName) is what removes it.
void* AddLongDeviceName(const std::string& name, const std::string& target) {
    using CreateLink = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PUNICODE_STRING);
    // DefineDosDevice would do, but Wine cuts names longer than a few characters.
    auto create = reinterpret_cast<CreateLink>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtCreateSymbolicLinkObject")));
    if (!create) return nullptr;
    const std::string link_name = "\\??\\" + name;
    // Each byte becomes one wchar_t, which keeps ASCII names intact; this is not a UTF-8
    // conversion.
    std::wstring link(link_name.begin(), link_name.end()), dest(target.begin(), target.end());
    UNICODE_STRING link_u{static_cast<USHORT>(link.size() * 2),
                          static_cast<USHORT>(link.size() * 2), link.data()};
    UNICODE_STRING dest_u{static_cast<USHORT>(dest.size() * 2),
                          static_cast<USHORT>(dest.size() * 2), dest.data()};
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &link_u, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    HANDLE handle = nullptr;
    // A negative NTSTATUS means failure, and then no handle is returned.
    if (create(&handle, 0x000F0001 /* SYMBOLIC_LINK_ALL_ACCESS */, &attributes, &dest_u) < 0)
        return nullptr;
    return handle;
}

void RemoveLongDeviceName(void* link) {
    if (link) CloseHandle(link);
}

std::string OwnExecutablePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // GetModuleFileNameA fills at most MAX_PATH characters in the ANSI code page.
    return path;
}

std::string TempFilePath(const std::string& name) {
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    // The temporary folder comes back with a trailing backslash, so plain concatenation forms the
    // path.
    return std::string(dir) + name;
}

// The wide call and Narrow keep non-ASCII folder names intact, which an ANSI call could not.
std::string CurrentDirectory() {
    wchar_t dir[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, dir);
    return Narrow(dir);
}

bool MakeFolder(const std::string& path) {
    // A folder that already exists counts as made. GetLastError is read only when CreateDirectoryW
    // has failed, because of the short-circuit.
    return CreateDirectoryW(Widen(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool EnterFolder(const std::string& path) {
    return SetCurrentDirectoryW(Widen(path).c_str());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, and share mode 0 shuts out other openers while
    // writing.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A write that stores fewer bytes than given counts as failure. The handle is closed in either
    // case.
    const bool ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(h);
    return ok;
}

// The file goes first because RemoveDirectoryW removes only empty folders. Failures are ignored.
void RemoveFileAndFolder(const std::string& file, const std::string& folder) {
    DeleteFileW(Widen(file).c_str());
    RemoveDirectoryW(Widen(folder).c_str());
}

// Only three classes have their own value. Every other class, and the 0 that a failed call
// returns, maps to Other.
Priority PriorityClass() {
    switch (GetPriorityClass(GetCurrentProcess())) {
        case NORMAL_PRIORITY_CLASS:
            return Priority::Normal;
        case HIGH_PRIORITY_CLASS:
            return Priority::High;
        case REALTIME_PRIORITY_CLASS:
            return Priority::RealTime;
        default:
            return Priority::Other;
    }
}

// A FILETIME counts 100 ns steps, so 10,000 steps make a millisecond; for example, 25,000,000
// steps of kernel time give 2500 ms. A failed query gives 0.
double ProcessCpuMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               10000.0;  // 100 ns steps
    };
    return ms(kernel) + ms(user);
}

// Edges are turned into a size: left 100 and right 740 give width 640. A failed call leaves all
// zeros.
Rect WindowRect(void* hwnd) {
    RECT r{};
    GetWindowRect(W(hwnd), &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect WorkArea() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Width and height are turned back into edges (left 10, width 800 gives right 810). WM_DPICHANGED
// carries the density in both words of wParam. SendMessageW is synchronous, so the RECT on the
// stack outlives its handling.
void SendDensityChange(void* hwnd, int ppi, const Rect& suggested) {
    RECT r{suggested.left, suggested.top, suggested.left + suggested.width,
           suggested.top + suggested.height};
    SendMessageW(W(hwnd), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&r));
}

// Resource type 24 is RT_MANIFEST. The data is not terminated, so its length comes from
// SizeofResource. The memory belongs to the module and is not freed.
std::string OwnManifest() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) return "";
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return "";
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

// Text longer than 511 characters is cut to fit the buffer.
std::string WindowText(void* hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(W(hwnd), text, 512);
    return Narrow(text);
}

bool Visible(void* hwnd) {
    return IsWindowVisible(W(hwnd)) != 0;
}
bool Enabled(void* hwnd) {
    return IsWindowEnabled(W(hwnd)) != 0;
}
bool Resizable(void* hwnd) {
    return (Style(hwnd) & WS_THICKFRAME) != 0;
}
bool Maximizable(void* hwnd) {
    return (Style(hwnd) & WS_MAXIMIZEBOX) != 0;
}
bool Minimizable(void* hwnd) {
    return (Style(hwnd) & WS_MINIMIZEBOX) != 0;
}
bool HasSystemMenu(void* hwnd) {
    return (Style(hwnd) & WS_SYSMENU) != 0;
}
bool TabStop(void* hwnd) {
    return (Style(hwnd) & WS_TABSTOP) != 0;
}

std::string ClassName(void* hwnd) {
    wchar_t cls[128] = {};
    GetClassNameW(W(hwnd), cls, 128);
    return Narrow(cls);
}

// SendMessageW returns an LRESULT, and the cast keeps the combo box's count or its error value as
// an int.
int ComboCount(void* combo) {
    return static_cast<int>(SendMessageW(W(combo), CB_GETCOUNT, 0, 0));
}

// With nothing selected, the combo box answers CB_ERR, which is -1.
int ComboSelection(void* combo) {
    return static_cast<int>(SendMessageW(W(combo), CB_GETCURSEL, 0, 0));
}

// An index outside the list leaves the buffer zeroed, so the result is "".
std::string ComboEntry(void* combo, int index) {
    wchar_t text[256] = {};
    SendMessageW(W(combo), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text));
    return Narrow(text);
}

int ProgressPosition(void* bar) {
    return static_cast<int>(SendMessageW(W(bar), PBM_GETPOS, 0, 0));
}

// BM_CLICK presses and releases the button, so its parent gets the BN_CLICKED notification a mouse
// click would send.
void Click(void* button) {
    SendMessageW(W(button), BM_CLICK, 0, 0);
}

void Pick(void* combo, int index) {
    // What a closed drop-down list does when the operator picks with the keyboard.
    SendMessageW(W(combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL alone sends the parent no notification, so the CBN_SELCHANGE is sent by hand,
    // with the control's ID and handle as a real one carries them.
    SendMessageW(GetParent(W(combo)), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(W(combo)), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// This is the message the close box sends. The window's own handler decides whether it closes.
void RequestClose(void* hwnd) {
    SendMessageW(W(hwnd), WM_CLOSE, 0, 0);
}

// Handles the calling thread's queued messages without blocking, and returns once the queue is
// empty.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Looks for the first top-level window of that class. The result is null when no box is open.
void* FindMessageBox() {
    return FindWindowW(L"BrennwerkMessageBox", nullptr);
}

std::string MessageText(void* box) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(W(box), 100, text, 1024);
    return Narrow(text);
}

bool ShowsErrorIcon(void* box) {
    // Only the first Static child is examined. Comparing handles works because LoadIconW with a
    // null instance returns the shared system icon handle.
    HWND first = FindWindowExW(W(box), nullptr, L"Static", nullptr);
    if (!first) return false;
    auto icon = reinterpret_cast<HICON>(SendMessageW(first, STM_GETICON, 0, 0));
    return icon == LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR));
}

int ButtonCount(void* box) {
    int n = 0;
    // FindWindowExW with the previous child continues after it, counting the direct children of
    // class Button.
    for (HWND c = FindWindowExW(W(box), nullptr, L"Button", nullptr); c;
         c = FindWindowExW(W(box), c, L"Button", nullptr))
        ++n;
    return n;
}

// The command is posted, not sent, so this returns at once. The box handles it when its thread
// next pumps messages.
void PressOk(void* box) {
    PostMessageW(W(box), WM_COMMAND, IDOK, 0);
}

}  // namespace bw::wintest
