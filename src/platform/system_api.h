#pragma once
// The executable's version information and the working folder, under their Windows names and
// with their Windows contracts, served by the installed platform backends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os_services.h"
#include "version_record.h"

namespace bw::sys {

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;

DWORD GetFileVersionInfoSizeA(const char* file_name, DWORD* handle);
BOOL GetFileVersionInfoA(const char* file_name, DWORD handle, DWORD size, void* data);
// Only the root block "\\" (the fixed file information) is supported.
BOOL VerQueryValueA(const void* block, const char* sub_block, void** buffer, UINT* size);

// Returns the length written (without the zero), the size needed when `size` is too small,
// or 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// Argument 0 of the process ("" if there is none).
std::string ProcessArgumentZero();

}  // namespace bw::sys
