#pragma once
// The Linux backends of the operating-system services other than the serial port: the
// executable's version record, the working directory, files, sound and process priority.

#include <functional>
#include <memory>
#include <string>

#include "platform/os_services.h"

namespace bw {

// Finds the version record in the named file by its marker.
std::unique_ptr<VersionInfo> MakeLinuxVersionInfo();
std::unique_ptr<WorkingDirectory> MakeLinuxWorkingDirectory();
// Raw bytes; '/' between directory and file name.
std::unique_ptr<Files> MakeLinuxFiles();
// Plays WAVE images through ALSA (loaded at first use; silent without it or without a
// device); the beep rings `bell`.
std::unique_ptr<Sound> MakeLinuxSound(std::function<void()> bell);
// `argv0`: the process's argument 0 as main received it.
std::unique_ptr<ProcessControl> MakeLinuxProcess(std::string argv0);

}  // namespace bw
