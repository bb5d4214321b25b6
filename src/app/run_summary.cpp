/*
 * Answers --summary by reading each named record file, or the bench's own state log when none is
 * named, into one YieldSummary, then printing a text report and, with --html, writing a page. A
 * --since filter is settled before any file is read. Damaged lines are reported on `err` but do
 * not stop reading. A --since that is no date, a file that cannot be opened or read, or a page
 * that cannot be written returns kExitUsage at once.
 */
#include "app/run_summary.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/command_line.h"
#include "platform/escaped_text.h"
#include "yield/html_report.h"
#include "yield/record_file_reading.h"
#include "yield/report_words.h"
#include "yield/text_report.h"

namespace bw {
namespace {

// A file of thousands of damaged lines (a wrong file named) names the first few.
constexpr std::uint64_t kNamedDamagedLines = 20;

// Control characters are escaped, so a name given on the command line prints as visible text
// between quotes.
std::string Quoted(const std::string& text) {
    return "\"" + EscapeControls(text) + "\"";
}

bool WritePage(const std::string& path, const std::string& page) {
    // The path is handed over as a u8string so that it is read as UTF-8, and trunc replaces any
    // earlier page at that path.
    std::ofstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary | std::ios::trunc);
    file << page;
    file.close();
    // The check comes after close so that it also catches errors that appear only when the buffer
    // is flushed.
    return !file.fail();
}

}  // namespace

int AnswerRunSummary(const ProgramOptions& options, const StateRunLogPath& state_run_log,
                     std::ostream& out, std::ostream& err) {
    std::string since;
    if (options.since) {
        // SinceDay gives the day to filter by, or nothing, and a --since that is no date stops
        // before any file is read.
        const std::optional<std::string> day = SinceDay(*options.since);
        if (!day) {
            err << "brennwerk: --since nimmt ein Datum wie 2026-03-31, nicht "
                << Quoted(*options.since) << ".\n";
            return kExitUsage;
        }
        since = *day;
    }
    ReadingFacts reading;
    reading.files = options.record_files;
    // With no files named, only the state log is read, so a system without a state folder can be
    // summarized only by naming a file.
    if (reading.files.empty()) {
        const StateLog own = state_run_log();
        if (own.refusal != WriteRefusal::kNone) {
            err << "brennwerk: kein Ordner für Zustandsdaten; das Protokoll nennen: brennwerk "
                   "--summary DATEI.\n";
            return kExitUsage;
        }
        reading.files.push_back(own.file);
    }
    YieldSummary summary(since);
    for (const std::string& file : reading.files) {
        const RecordFileOutcome outcome =
            ReadRecordFile(file, summary, [&](const DamagedLine& line) {
                // The count runs across all files. With 20 named lines, a first file with 15
                // damaged lines and a second with 10 names all 15 and the second's first 5, and
                // the closing note reports 5 more.
                if (++reading.damaged_lines <= kNamedDamagedLines)
                    err << "brennwerk: " << Quoted(file) << ", Zeile " << line.number
                        << ": beschädigt (" << line.why << "), übersprungen.\n";
            });
        // A failing file ends the answer before any report is printed, even when earlier files
        // were read.
        if (outcome == RecordFileOutcome::kCannotOpen) {
            err << "brennwerk: Protokoll " << Quoted(file) << " kann nicht gelesen werden.\n";
            return kExitUsage;
        }
        if (outcome == RecordFileOutcome::kReadFailed) {
            err << "brennwerk: Protokoll " << Quoted(file) << ": Lesefehler.\n";
            return kExitUsage;
        }
    }
    if (reading.damaged_lines > kNamedDamagedLines)
        err << "brennwerk: " << GermanCount(reading.damaged_lines - kNamedDamagedLines)
            << " weitere beschädigte Zeilen übersprungen.\n";
    // The text report is printed before the page is written, so a page that fails still returns
    // kExitUsage after the lines were printed.
    out << TextReport(summary, reading);
    if (options.html) {
        if (!WritePage(*options.html, HtmlReport(summary, reading))) {
            err << "brennwerk: die Seite kann nicht nach " << Quoted(*options.html)
                << " geschrieben werden.\n";
            return kExitUsage;
        }
        out << "\nSeite: " << EscapeControls(*options.html) << "\n";
    }
    out.flush();
    return 0;
}

int PrintRunSummary(const ProgramOptions& options, const StateRunLogPath& state_run_log) {
    return AnswerRunSummary(options, state_run_log, std::cout, std::cerr);
}

}  // namespace bw
