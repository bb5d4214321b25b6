#pragma once
// The summary as one self-contained HTML page in German, to open from a USB stick on a PC
// without network: the runs per day as bars (succeeded and failed), the failures by cause, the
// yield per converter, the firmware files, and the latest failed runs with their messages. Its
// styles are inline and its charts inline SVG; it loads nothing, runs no script, and its policy
// forbids both. Everything read from a file is HTML-escaped, its control characters shown as
// escapes.

#include <string>

#include "yield/text_report.h"
#include "yield/yield_summary.h"

namespace bw {

std::string HtmlReport(const YieldSummary& summary, const ReadingFacts& reading);

// `text` safe in HTML text and in quoted attribute values.
std::string HtmlEscaped(std::string_view text);

}  // namespace bw
