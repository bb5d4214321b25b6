#pragma once
// The Windows headers, for the backend's sources only. The platform's headers declare names
// that the Windows headers define as macros (REG_SZ and the like), so they are read first;
// after this header only the Windows meaning is reachable under those names.

#include "platform/os_services.h"
#include "platform/serial_device.h"
#include "platform/window_system.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <winver.h>
// clang-format on

#include <string>

namespace bw::win32 {

// UTF-8 (the program's texts) to the UTF-16 of the wide Windows calls, and back.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code);
// The full path of the running executable (GetModuleFileNameW); empty when the system does
// not tell.
std::wstring OwnExecutablePath();

}  // namespace bw::win32
