#pragma once
// The fields of one run record that a summary counts, read from one line of a record file.
// Records of other program versions are read as far as their fields go: a field that is
// missing, null or of another type is simply not given. Only a line that is not one JSON object
// is damaged.

#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

// A text field: `given` is false when the field is missing, null or not a string.
struct TextField {
    std::string value;
    bool given = false;
};

struct RecordFields {
    TextField started;  // "2026-01-01T00:00:01.071Z"
    bool duration_given = false;
    std::int64_t duration_ms = 0;  // an integer; any other number is not given
    TextField host;
    TextField serial;             // converter.serial
    TextField port;               // converter.port
    bool firmware_given = false;  // an object (null: no file could be opened)
    TextField firmware_path;
    TextField firmware_sha256;
    TextField result;  // "ok", "failed", "cancelled"
    TextField code;    // missing in records of older versions
    TextField message;
};

// Reads one line (without its line break) into `fields`, which it clears first; its strings keep
// their capacity from line to line. Returns false, with the reason in German in `why`, when the
// line is not one JSON object (cut off, not JSON, a control character in a string, nested
// deeper than any record).
bool ReadRecordFields(std::string_view line, RecordFields& fields, std::string& why);

}  // namespace bw
