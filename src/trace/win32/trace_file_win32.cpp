#include <fstream>

#include "trace/trace_file.h"

namespace bw {

// Windows names no other user's file in a folder the trace would write to, and a FIFO is no
// file there: the plain stream, which creates or empties the file.
std::unique_ptr<std::ostream> OpenTraceFile(const std::string& path, std::string& why) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (file->good()) return file;
    why = "";
    return nullptr;
}

}  // namespace bw
