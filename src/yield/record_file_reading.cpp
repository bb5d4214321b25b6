/*
 * Counts a record file into a summary by pairing RecordFileReader with ReadRecordFields. Each
 * readable record is added and each damaged line is reported through `damaged`, while `fields` and
 * `why` are reused from line to line. With kReadFailed, the summary still holds every record read
 * before the error.
 */
#include "yield/record_file_reading.h"

#include "yield/record_fields.h"
#include "yield/record_file_reader.h"

namespace bw {
namespace {

// Empty text counts as blank too, since find_first_not_of then returns npos.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

RecordFileOutcome ReadRecordFile(const std::string& path, YieldSummary& summary,
                                 const std::function<void(const DamagedLine&)>& damaged) {
    RecordFileReader reader(path);
    if (!reader.IsOpen()) return RecordFileOutcome::kCannotOpen;
    RecordLine line;
    RecordFields fields;
    std::string why;
    while (reader.Next(line)) {
        // Checked before blankness, because a too-long line has empty text and would otherwise
        // pass as blank.
        if (line.too_long) {
            damaged({line.number, "länger als jeder Lauf"});
            continue;
        }
        if (IsBlank(line.text)) continue;
        if (ReadRecordFields(line.text, fields, why)) {
            summary.Add(fields);
        } else {
            damaged({line.number, why});
        }
    }
    return reader.Failed() ? RecordFileOutcome::kReadFailed : RecordFileOutcome::kRead;
}

}  // namespace bw
