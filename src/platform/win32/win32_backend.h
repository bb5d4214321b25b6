#pragma once
// The native Win32 backends: window framework over plain Win32 and common controls, the
// operating-system services through the very calls the program's Win32 names stand for, and
// the serial device on the Win32 communications API. This header is free of system headers:
// the Windows main and the tests create the backends through these factories.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/interrupt_watch.h"
#include "platform/os_services.h"
#include "platform/serial_device.h"
#include "platform/window_system.h"

namespace bw {

class Clock;

std::unique_ptr<WindowSystem> MakeWin32WindowSystem();
// Modal message boxes of our own: while one is open, the application's posted events and
// timers go on running (a system MessageBox would run a loop that knows nothing of them).
std::unique_ptr<Dialogs> MakeWin32Dialogs();
// The screen's pixels per inch (the process declares itself aware of the density).
std::unique_ptr<Screen> MakeWin32Screen();

// HKEY_LOCAL_MACHINE through RegOpenKeyA, RegEnumValueA, RegQueryValueExA, RegCloseKey.
std::unique_ptr<Registry> MakeWin32Registry();
// QueryDosDeviceA with no device name.
std::unique_ptr<DeviceNamespace> MakeWin32DeviceNamespace();
// CreateFileA for reading, no sharing, existing device; CloseHandle at once.
std::unique_ptr<PortProbe> MakeWin32PortProbe();
// The version resource of `file` (a UTF-8 path), or of the running executable when none is
// named: GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW, read at each Read.
std::unique_ptr<VersionInfo> MakeWin32VersionInfo(const std::string& file = "");
std::unique_ptr<WorkingDirectory> MakeWin32WorkingDirectory();
// Raw bytes; '\' between directory and file name.
std::unique_ptr<Files> MakeWin32Files();
// What the file service's OpenAppend does.
std::unique_ptr<AppendFile> OpenWin32AppendFile(const std::string& path,
                                                WriteRefusal* why = nullptr);
// What the file service's StateRunLog does: %LOCALAPPDATA%\Brennwerk\runs.jsonl.
StateLog Win32StateRunLog();
// PlaySoundA with SND_ASYNC | SND_MEMORY, and MessageBeep(0).
std::unique_ptr<Sound> MakeWin32Sound();
// The executable's full path; the real-time priority class while a port is open.
std::unique_ptr<ProcessControl> MakeWin32Process();
// Serial devices on the Win32 communications API ("\\.\COM5"). `clock` (outliving them)
// tells when written bytes have left the wire; null: a real clock of their own.
std::unique_ptr<SerialDevices> MakeWin32SerialDevices(Clock* clock = nullptr);

// The process's arguments after argument 0, in UTF-8: the command line is read as UTF-16 and
// split as the system splits it, so a path dropped onto the exe keeps every character.
std::vector<std::string> Win32ProcessArguments();
// The same for a given command line (argument 0 first, as the system passes it).
std::vector<std::string> Win32ArgumentsOf(const std::wstring& command_line);
// The system's message box with an error or information icon and an OK button, for a process
// that has no window yet; returns once it is closed.
void ShowWin32MessageBox(bool error, const std::string& caption, const std::string& text);

// brennwerk-cli.exe's console: while the object lives, the console takes UTF-8 and, where
// standard output is the console itself, the VT sequences that redraw the progress bar in
// place; its former settings come back when the object goes.
class ConsoleOutputMode {
  public:
    virtual ~ConsoleOutputMode() = default;
};
std::unique_ptr<ConsoleOutputMode> SetWin32ConsoleOutputMode();
// Ctrl-C and Ctrl-Break (as SIGINT), and the console's closing, logoff and shutdown (as
// SIGTERM), through SetConsoleCtrlHandler: the first calls `interrupted` on the system's
// handler thread with the signal's number; a second Ctrl-C ends the process at once, as
// without the watch. The process must end itself after a closing: the system ends it a few
// seconds later anyway.
std::unique_ptr<InterruptWatch> WatchWin32ConsoleControl(
    std::function<void(int signal)> interrupted);

// The native window of a control (an HWND), or null if it has none.
void* NativeWindowOf(const Control& control);

}  // namespace bw
