#pragma once
// A file's raw bytes through the C library: the same on every system. Each system opens the
// file its own way (refusing what is not a regular file) and hands the stream over.

#include <cstdio>
#include <memory>

#include "os_services.h"

namespace bw {

// Reads `file` in binary mode, at most `max_size` bytes, and closes it when destroyed. (Text
// mode's rules are applied above this, identically on every system.)
std::unique_ptr<ByteSource> AdoptFile(std::FILE* file, std::uint64_t max_size = kMaxReadFileSize);

// A refusal without a file.
inline OpenedFile RefusedFile(FileRefusal why) {
    return OpenedFile{nullptr, why};
}

}  // namespace bw
