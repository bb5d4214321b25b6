// The smoke test of the Windows program, run under Wine: starts brennwerk.exe with no
// converter attached and watches it from outside, as an operator would see it:
//   - the window exists hidden at first and shows up about a second later,
//   - its caption is "Brennwerk v7.3" (read from the executable's own version resource),
//   - the port search's error dialog appears,
//   - after the dialog is closed, a screenshot of the window is written,
//   - closing the window ends the process with exit code 0;
// then that its command line is answered in the system's message boxes, without a window:
//   - an unknown option: "Fehler" with the refusal's line, exit code 2,
//   - a path with umlauts arrives whole (read as UTF-16),
//   - --list with no converter: "Fehler", exit code 1.
// usage: win32_smoke <brennwerk.exe> <window.png> [<dialog.png>]

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

constexpr DWORD kPollMs = 10;
constexpr ULONGLONG kShowTimeoutMs = 20000;
constexpr ULONGLONG kEarliestShowMs = 900;  // start_tick shows the window after 1000 ms
constexpr ULONGLONG kLatestShowMs = 3000;   // from the window's creation
constexpr int kMessageTextId = 100;         // the text of the program's message boxes
constexpr DWORD kSettleMs = 2000;           // X expose events reach Wine's windows late

const wchar_t* const kSearchMessages[] = {
    L"Keinen ComPort auf dem PC gefunden!",
    L"USB-Port der LCD-Platine nicht gefunden!",
    L"PortSuche nicht erfolgreich !",
};

struct Found {
    DWORD pid;
    const wchar_t* cls;
    bool visible_only;
    HWND hwnd = nullptr;
};

HWND FindProcessWindow(DWORD pid, const wchar_t* cls, bool visible_only) {
    Found f{pid, cls, visible_only};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* f = reinterpret_cast<Found*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (owner != f->pid || wcscmp(cls, f->cls) != 0) return TRUE;
            if (f->visible_only && !IsWindowVisible(hwnd)) return TRUE;
            f->hwnd = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.hwnd;
}

std::wstring Text(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

std::string Utf8(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    return s;
}

// Copies a rectangle of the screen as it shows now.
bool SaveScreen(const RECT& r, const std::wstring& path) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return bw::smoke::WritePng(path, w, h, rgb);
}

int Fail(const char* what, HANDLE process) {
    std::printf("FAIL: %s\n", what);
    if (process) TerminateProcess(process, 1);
    return 1;
}

bool Missed(const char* what, HANDLE process) {
    Fail(what, process);
    return false;
}

constexpr int kSystemBoxTextId = 0xFFFF;  // the text of the system's MessageBox

// Starts the program with `arguments`, expects one system box with `caption` and `text`, no
// window of the program's own, and `exit_code` once OK has closed the box.
bool AnswersInABox(const wchar_t* exe, const std::wstring& arguments, const wchar_t* caption,
                   const std::wstring& text, DWORD exit_code) {
    std::wstring command = L"\"" + std::wstring(exe) + L"\" " + arguments;
    std::printf("brennwerk.exe %s\n", Utf8(arguments).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return Missed("brennwerk.exe does not start", nullptr);
    HWND box = nullptr;
    bool form = false;
    const ULONGLONG start = GetTickCount64();
    while (!box && GetTickCount64() - start < kShowTimeoutMs &&
           WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        form = form || FindProcessWindow(pi.dwProcessId, L"BrennwerkForm", false);
        box = FindProcessWindow(pi.dwProcessId, L"#32770", true);
        Sleep(kPollMs);
    }
    if (!box) return Missed("no message box", pi.hProcess);
    wchar_t shown[1024] = {};
    GetDlgItemTextW(box, kSystemBoxTextId, shown, 1024);
    const std::wstring shown_caption = Text(box);
    std::printf("  box: %s: %s\n", Utf8(shown_caption).c_str(), Utf8(shown).c_str());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
        return Missed("the program does not end after its box", pi.hProcess);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::printf("  exit code %lu\n", code);
    if (form) return Missed("the program made its window", nullptr);
    if (shown_caption != caption) return Missed("wrong box caption", nullptr);
    if (text != shown) return Missed("wrong box text", nullptr);
    if (code != exit_code) return Missed("wrong exit code", nullptr);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: win32_smoke <brennwerk.exe> <window.png> [<dialog.png>]\n");
        return 2;
    }
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return Fail("brennwerk.exe does not start", nullptr);
    const ULONGLONG start = GetTickCount64();

    // The window is created hidden and shown by the first tick of the timer.
    ULONGLONG created = 0, shown = 0;
    HWND form = nullptr;
    while (!shown && GetTickCount64() - start < kShowTimeoutMs) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            return Fail("the program ended before showing its window", nullptr);
        if (HWND hwnd = FindProcessWindow(pi.dwProcessId, L"BrennwerkForm", false)) {
            const ULONGLONG now = GetTickCount64() - start;
            if (!created) created = now;
            if (IsWindowVisible(hwnd)) {
                shown = now;
                form = hwnd;
            }
        }
        Sleep(kPollMs);
    }
    if (!shown) return Fail("no window within 20 s", pi.hProcess);
    std::printf("window created after %llu ms, shown after %llu ms (%llu ms later)\n", created,
                shown, shown - created);
    if (shown - created < kEarliestShowMs)
        return Fail("the window showed up too early", pi.hProcess);
    if (shown - created > kLatestShowMs) return Fail("the window showed up too late", pi.hProcess);
    const std::wstring caption = Text(form);
    std::printf("caption: %s\n", Utf8(caption).c_str());
    if (caption != L"Brennwerk v7.3") return Fail("wrong caption", pi.hProcess);

    // The search finds no converter: its error dialog.
    HWND box = nullptr;
    const ULONGLONG asked = GetTickCount64();
    while (!box && GetTickCount64() - asked < kShowTimeoutMs) {
        box = FindProcessWindow(pi.dwProcessId, L"BrennwerkMessageBox", true);
        Sleep(kPollMs);
    }
    if (!box) return Fail("no error dialog", pi.hProcess);
    Sleep(500);  // let it paint
    const std::wstring box_caption = Text(box);
    wchar_t message[512] = {};
    GetDlgItemTextW(box, kMessageTextId, message, 512);
    std::printf("dialog: %s: %s\n", Utf8(box_caption).c_str(), Utf8(message).c_str());
    bool known = false;
    for (const wchar_t* m : kSearchMessages) known = known || wcscmp(m, message) == 0;
    if (box_caption != L"Fehler" || !known)
        return Fail("not the search's error dialog", pi.hProcess);
    if (argc > 3) {
        RECT a{}, b{};
        GetWindowRect(form, &a);
        GetWindowRect(box, &b);
        RECT both{};
        UnionRect(&both, &a, &b);
        SaveScreen(both, argv[3]);
    }

    // OK closes the dialog; the window stays, idle, and shows the ports it found.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    const ULONGLONG closing = GetTickCount64();
    while (IsWindow(box) && GetTickCount64() - closing < 5000) Sleep(kPollMs);
    if (IsWindow(box)) return Fail("the dialog stays open", pi.hProcess);
    Sleep(kSettleMs);  // the screen under the dialog is painted again
    RECT r{};
    GetWindowRect(form, &r);
    std::printf("window: %ld x %ld at %ld, %ld\n", r.right - r.left, r.bottom - r.top, r.left,
                r.top);
    if (!SaveScreen(r, argv[2])) return Fail("no screenshot", pi.hProcess);

    PostMessageW(form, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
        return Fail("the program does not end when its window is closed", pi.hProcess);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("exit code %lu\n", code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) return Fail("exit code is not 0", nullptr);

    if (!AnswersInABox(argv[1], L"--bogus", L"Fehler",
                       L"brennwerk: unbekannte Option \"--bogus\" (brennwerk --help zeigt den "
                       L"Aufruf).",
                       2) ||
        !AnswersInABox(argv[1], L"\"C:\\Prüfstand Süd\\Firmware.mot\"", L"Fehler",
                       L"brennwerk: \"C:\\Prüfstand Süd\\Firmware.mot\" gibt es nicht.", 2) ||
        !AnswersInABox(argv[1], L"--list", L"Fehler", L"Kein USB-Seriell-Wandler gefunden.", 1))
        return 1;
    std::printf("PASS\n");
    return 0;
}
