#pragma once
// The files a scenario names on the machine the simulator runs on (the scenario file itself
// and its firmware file), read under the platform's own rules: only a regular file, opened
// without waiting, and only up to a bound, so that no scenario can hang or fill the memory.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "eventlog/bytes.h"
#include "platform/os_services.h"

namespace bw::sim {

// Twice the bound of a firmware file: a scenario may hold a firmware text of that size written
// out as a JSON string (line ends as "\r\n"), and the rest of the scenario.
inline constexpr std::uint64_t kMaxScenarioFileSize = std::uint64_t{8} << 20;  // 8 MiB

struct HostFile {
    enum class Kind { kRead, kMissing, kNotRegular, kUnreadable, kTooLarge };
    Kind kind = Kind::kMissing;
    Bytes bytes;  // kRead only
};

HostFile ReadHostFile(const std::string& path, std::uint64_t max_size);

// What a refused file is to a file service (kRead: none).
FileRefusal RefusalOf(HostFile::Kind kind);

// Why the file cannot be used, for a message: "cannot read the file x", "x is not a regular
// file", ...
std::string HostFileProblem(HostFile::Kind kind, const std::string& path, std::uint64_t max_size);

// The JSON of a scenario file; throws ScenarioError naming "scenario" when it is not JSON.
nlohmann::json ParseScenarioText(std::string_view text, const std::string& path);

}  // namespace bw::sim
