/*
 * Builds one JSON line per run from a RunRecord. Times become ISO UTC strings, each text from
 * outside passes through RecordedText, and absent values become null. The code comes from RunCode.
 * The finished line passes through EscapeInvisibles and ends with a newline.
 */
#include "record/run_record.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/civil_date.h"
#include "record/recorded_text.h"
#include "record/run_code.h"

namespace bw {
namespace {

using nlohmann::json;

const char* ResultName(RunResult result) {
    switch (result) {
        case RunResult::kSucceeded:
            return "ok";
        case RunResult::kCancelled:
            return "cancelled";
        case RunResult::kFailed:
            break;
    }
    // A result the switch does not name also counts as failed.
    return "failed";
}

json Nullable(const std::optional<std::string>& value) {
    return value ? json(RecordedText(*value)) : json(nullptr);
}

json FirmwareJson(const std::optional<FirmwareFacts>& firmware) {
    // A run without firmware facts records null.
    if (!firmware) return nullptr;
    return {{"path", RecordedText(firmware->path)},
            {"bytes", firmware->bytes},
            {"sha256", firmware->sha256}};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds towards negative infinity, unlike C++ division: FloorDiv(-1, 86400000) is -1, not 0.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The texts shown, and for a cancelled run the line that names how it was cancelled.
std::string MessageOf(const RunRecord& r) {
    std::vector<std::string> lines = r.texts;
    // The cancellation line comes last, after every shown text.
    if (!r.cancellation.empty()) lines.push_back(r.cancellation);
    return JoinedTexts(lines);
}

}  // namespace

std::string IsoUtc(std::int64_t utc_ms) {
    constexpr std::int64_t kDayMs = 86400000;
    const std::int64_t days = FloorDiv(utc_ms, kDayMs);
    // Always between 0 and kDayMs - 1, even before 1970: utc_ms -1 gives days -1 and in_day
    // 86399999, i.e. 1969-12-31T23:59:59.999Z.
    const std::int64_t in_day = utc_ms - days * kDayMs;
    const CivilDate date = CivilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(in_day / 3600000), static_cast<int>(in_day / 60000 % 60),
                  static_cast<int>(in_day / 1000 % 60), static_cast<int>(in_day % 1000));
    return text;
}

std::string RecordLine(const RunRecord& r) {
    const json line = {
        {"started", IsoUtc(r.started_utc_ms)},
        {"ended", IsoUtc(r.ended_utc_ms)},
        {"duration_ms", r.ended_utc_ms - r.started_utc_ms},
        {"program", RecordedText(r.program)},
        {"host", RecordedText(r.host)},
        {"converter",
         {{"serial", Nullable(r.converter.serial)},
          {"location", Nullable(r.converter.location)},
          {"port", RecordedText(r.converter.port)}}},
        {"firmware", FirmwareJson(r.firmware)},
        {"mode", r.mode == RunMode::kFast ? "fast" : "normal"},
        {"result", ResultName(r.result)},
        {"message", RecordedText(MessageOf(r))},
        {"pages", r.pages},
        {"code", RunCode(r.result, r.stage, r.texts)},
        {"label", Nullable(r.label)},
    };
    // Every text is valid UTF-8 by now; the controls JSON leaves raw are escaped after it.
    return EscapeInvisibles(line.dump(-1, ' ', false, json::error_handler_t::replace)) + "\n";
}

std::string JoinedTexts(const std::vector<std::string>& texts) {
    std::string joined;
    // A newline goes between texts only: {"a", "b"} gives "a\nb". While the result is still empty,
    // no newline is added, so {"", "b"} gives "b".
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n") + text;
    return joined;
}

}  // namespace bw
