// The process's command line and the boxes that answer it before any window exists.

#include "win32_api.h"
#include "win32_backend.h"

// After the system's main header, which it needs.
#include <shellapi.h>

namespace bw {

std::vector<std::string> Win32ArgumentsOf(const std::wstring& command_line) {
    std::vector<std::string> arguments;
    // An empty line would give the executable's own path as argument 0; there is none to skip.
    if (command_line.empty()) return arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(command_line.c_str(), &count);
    if (split == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(split[i]));
    LocalFree(split);
    return arguments;
}

std::vector<std::string> Win32ProcessArguments() {
    return Win32ArgumentsOf(GetCommandLineW());
}

void ShowWin32MessageBox(bool error, const std::string& caption, const std::string& text) {
    const UINT icon = error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(caption).c_str(),
                MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace bw
