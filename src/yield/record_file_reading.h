#pragma once
// A record file counted into a summary line by line. A damaged line (not one JSON object, or
// longer than any record) is handed to the caller with its number and skipped; an empty line is
// no record and passes unremarked.

#include <cstdint>
#include <functional>
#include <string>

#include "yield/yield_summary.h"

namespace bw {

struct DamagedLine {
    std::uint64_t number = 0;  // from 1
    std::string why;           // in German, e.g. "ein Text ist nicht abgeschlossen"
};

enum class RecordFileOutcome {
    kRead,
    kCannotOpen,  // missing, not permitted, not a regular file
    kReadFailed,  // an error of the system while reading: the figures lack its rest
};

RecordFileOutcome ReadRecordFile(const std::string& path, YieldSummary& summary,
                                 const std::function<void(const DamagedLine&)>& damaged);

}  // namespace bw
