#pragma once
// What the Win32 backend tests need of the system itself (adding registry keys and device
// names, looking at native windows), behind plain types: the tests include the platform's
// headers, whose names the Windows headers would turn into macros.

#include <cstdint>
#include <string>
#include <vector>

namespace bw::wintest {

// Registry keys of HKEY_LOCAL_MACHINE, made and removed by the tests.
bool AddString(const std::string& key, const std::string& name, const std::string& value);
bool AddDword(const std::string& key, const std::string& name, std::uint32_t value);
void DeleteValue(const std::string& key, const std::string& name);
void DeleteTree(const std::string& key);
// The value names of a key in the order the system enumerates them.
std::vector<std::string> ValueNames(const std::string& key);

// Another opener of a device: reading, sharing reading and writing (null if it fails).
void* Hold(const std::string& path);
void Release(void* handle);

// A name of the DOS device namespace (at most 4 characters: Wine mangles longer ones).
bool DefineDeviceName(const std::string& name, const std::string& target);
void RemoveDeviceName(const std::string& name, const std::string& target);

// A longer name, as a converter's driver makes it (FTDIBUS#…): a link in the object namespace
// that lasts while its handle is open. Null if it cannot be made.
void* AddLongDeviceName(const std::string& name, const std::string& target);
void RemoveLongDeviceName(void* link);

std::string OwnExecutablePath();
std::string TempFilePath(const std::string& name);
std::string CurrentDirectory();
// Folders and files under UTF-8 names, made through the system's UTF-16 calls.
bool MakeFolder(const std::string& path);
bool EnterFolder(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
void RemoveFileAndFolder(const std::string& file, const std::string& folder);

enum class Priority { Normal, High, RealTime, Other };
Priority PriorityClass();
// The CPU time (user and kernel) the process has taken so far, in milliseconds.
double ProcessCpuMs();

// Native windows (HWND as void*).
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};
Rect WindowRect(void* hwnd);
Rect WorkArea();
// What the system sends a per-monitor aware window that has been moved onto a screen of
// `ppi` pixels per inch, with the place it suggests.
void SendDensityChange(void* hwnd, int ppi, const Rect& suggested);
// The executable's application manifest (resource 1 of type RT_MANIFEST), "" without one.
std::string OwnManifest();
std::string WindowText(void* hwnd);
bool Visible(void* hwnd);
bool Enabled(void* hwnd);
bool Resizable(void* hwnd);
bool Maximizable(void* hwnd);
bool Minimizable(void* hwnd);
bool HasSystemMenu(void* hwnd);
bool TabStop(void* hwnd);
std::string ClassName(void* hwnd);
int ComboCount(void* combo);
int ComboSelection(void* combo);
std::string ComboEntry(void* combo, int index);
int ProgressPosition(void* bar);
// The operator: a click on a button, a pick in a closed drop-down list, the close box.
void Click(void* button);
void Pick(void* combo, int index);
void RequestClose(void* hwnd);
void Pump();  // handles the thread's waiting messages

// The program's message boxes.
void* FindMessageBox();
std::string MessageText(void* box);
bool ShowsErrorIcon(void* box);
int ButtonCount(void* box);
void PressOk(void* box);

}  // namespace bw::wintest
