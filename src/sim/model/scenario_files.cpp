/*
 * Reads a host file through OpenRegularFile within a size bound, and when the file is refused,
 * works out why. That kind then becomes a FileRefusal for the file service or a message for the
 * user. ParseScenarioText turns a JSON parse failure into a ScenarioError naming "scenario".
 */
#include "sim/model/scenario_files.h"

#include <filesystem>
#include <system_error>

#include "platform/linux/linux_services.h"
#include "sim/model/scenario_error.h"

namespace bw::sim {

HostFile ReadHostFile(const std::string& path, std::uint64_t max_size) {
    OpenedFile opened = OpenRegularFile(path, max_size);
    if (opened.refusal == FileRefusal::kTooLarge) return HostFile{HostFile::Kind::kTooLarge, {}};
    // There is no source but no size refusal, so a status check afterwards tells a missing file
    // from a non-regular one; anything else counts as unreadable.
    if (!opened.source) {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);  // follows links
        if (error || !std::filesystem::exists(status))
            return HostFile{HostFile::Kind::kMissing, {}};
        if (!std::filesystem::is_regular_file(status))
            return HostFile{HostFile::Kind::kNotRegular, {}};
        return HostFile{HostFile::Kind::kUnreadable, {}};
    }
    HostFile file{HostFile::Kind::kRead, {}};
    // Next returns a negative value at the end, which stops the copy.
    for (int c = opened.source->Next(); c >= 0; c = opened.source->Next())
        file.bytes.push_back(static_cast<std::uint8_t>(c));
    return file;
}

FileRefusal RefusalOf(HostFile::Kind kind) {
    switch (kind) {
        case HostFile::Kind::kRead:
            return FileRefusal::kNone;
        case HostFile::Kind::kTooLarge:
            return FileRefusal::kTooLarge;
        default:
            return FileRefusal::kCannotOpen;
    }
}

std::string HostFileProblem(HostFile::Kind kind, const std::string& path, std::uint64_t max_size) {
    switch (kind) {
        case HostFile::Kind::kRead:
            return "";
        case HostFile::Kind::kNotRegular:
            return path + " is not a regular file";
        case HostFile::Kind::kTooLarge:
            // Whole MiB, rounded down: 8 << 20 gives "8 MiB".
            return path + " is larger than " + std::to_string(max_size >> 20) + " MiB";
        default:
            return "cannot read the file " + path;
    }
}

nlohmann::json ParseScenarioText(std::string_view text, const std::string& path) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // also a number too large for a double
        throw ScenarioError("scenario", "scenario: " + path + " is not valid JSON: " + e.what());
    }
}

}  // namespace bw::sim
