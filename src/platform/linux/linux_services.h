#pragma once
// The Linux backends of the operating-system services other than the serial port: the
// program's version, the working directory, files, sound and process priority.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/os_services.h"

namespace bw {

// The version the build states (7.3.0.0 from the top-level CMakeLists), always read.
std::unique_ptr<VersionInfo> MakeLinuxVersionInfo();
std::unique_ptr<WorkingDirectory> MakeLinuxWorkingDirectory();
// Raw bytes of regular files; '/' between directory and file name.
std::unique_ptr<Files> MakeLinuxFiles();
// What the file service's OpenAppend does (the simulator's record files too).
std::unique_ptr<AppendFile> OpenLinuxAppendFile(const std::string& path,
                                                WriteRefusal* why = nullptr);
// Why the system refused a file or folder, from its error number.
WriteRefusal WriteRefusalOf(int error);
// What the file service's StateRunLog does: under $XDG_STATE_HOME (an absolute path), else
// ~/.local/state, the folder `name` ("brennwerk"; the simulator keeps its own).
StateLog LinuxStateRunLog(const char* name = "brennwerk");
// What the file service's Open does, with a bound of one's own (the simulator's scenario files).
OpenedFile OpenRegularFile(const std::string& path, std::uint64_t max_size = kMaxReadFileSize);
// Plays WAVE images through ALSA (loaded at first use; silent without it or without a
// device); the beep rings `bell`.
std::unique_ptr<Sound> MakeLinuxSound(std::function<void()> bell);
// `argv0`: the process's argument 0 as main received it.
std::unique_ptr<ProcessControl> MakeLinuxProcess(std::string argv0);

}  // namespace bw
