#pragma once
// A file's raw bytes through the C library: the same on every system.

#include <memory>
#include <string>

#include "os_services.h"

namespace bw {

// Opens the file for reading in binary mode; null if it cannot be opened. (Text mode's rules
// are applied above this, identically on every system.)
std::unique_ptr<ByteSource> OpenBinaryFile(const std::string& path);

}  // namespace bw
