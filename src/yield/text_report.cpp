/*
 * Builds the terminal report as one string. It starts with the files read, the skipped lines, the
 * since day and the period. With no runs it stops after those lines; otherwise it prints the total
 * line and then one table each per day, per firmware and per converter. Those three tables are
 * built by Table and Row, which share the kColumns header. CauseTable comes last, with a share
 * column instead of the yield. Text from the records passes through EscapeControls; the day parts
 * need no escaping, because DayOf lets only checked dates become days.
 */
#include "yield/text_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"
#include "yield/report_words.h"

namespace bw {
namespace {

// The header's figure columns line up with the field widths in Row's format (11, 11, 7, 11, 8, 6,
// 7, each followed by two spaces); the group's name column comes after it.
constexpr const char* kColumns =
    "      Läufe  erfolgreich   Fehler  abgebrochen  Ausbeute  Median  längste  ";

std::string Row(const Tally& t, const std::string& name) {
    char figures[160];
    std::snprintf(figures, sizeof figures, "%11s  %11s  %7s  %11s  %8s  %6s  %7s  ",
                  GermanCount(t.runs).c_str(), GermanCount(t.ok).c_str(),
                  GermanCount(t.failed).c_str(), GermanCount(t.cancelled).c_str(),
                  GermanPercent(t.Yield()).c_str(), MinutesSeconds(t.durations.MedianMs()).c_str(),
                  MinutesSeconds(t.durations.LongestMs()).c_str());
    // The name goes after the fixed-width figures, so a long name never shifts the columns.
    return figures + name + "\n";
}

std::string Days(const Tally& t) {
    // An empty first day means none of the group's runs had a date. A single day is printed alone
    // rather than as "X bis X".
    if (t.first_day.empty()) return "";
    if (t.first_day == t.last_day) return "  (" + t.first_day + ")";
    return "  (" + t.first_day + " bis " + t.last_day + ")";
}

std::string DayName(const Group& g) {
    if (g.rest) return "weitere Tage";
    // The rest group has no parts, so it is checked before parts[0] is read; an empty day part is
    // the group of runs without a date.
    return g.parts[0].empty() ? "ohne Datum" : g.parts[0];
}

std::string FirmwareName(const Group& g) {
    if (g.rest) return "weitere Firmware-Dateien";
    if (g.parts[0].empty()) return "ohne Firmware-Datei";
    // Only the first 12 characters of the digest are shown; the digest and the path are each
    // escaped before the days are added.
    return EscapeControls(g.parts[0].substr(0, 12)) + "  " + EscapeControls(g.parts[1]) +
           Days(g.tally);
}

std::string ConverterName(const Group& g) {
    if (g.rest) return "weitere Wandler";
    const auto shown = [](const std::string& part) {
        // An empty host, serial or port prints as "-", so the three columns still read apart.
        return part.empty() ? std::string("-") : EscapeControls(part);
    };
    return shown(g.parts[0]) + "  " + shown(g.parts[1]) + "  " + shown(g.parts[2]);
}

std::string CauseName(const Group& g) {
    if (g.rest) return "weitere Ursachen";
    // CauseLabel returns the text as read from the file, so it is escaped here.
    return EscapeControls(CauseLabel(g.parts[0], g.parts[1]));
}

// The causes, the most frequent first.
std::vector<const Group*> ByRuns(std::vector<const Group*> groups) {
    // A stable sort keeps InOrder's order of parts among causes with equal counts.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group* a, const Group* b) { return a->tally.runs > b->tally.runs; });
    return groups;
}

// The firmware files in the order they went out.
std::vector<const Group*> ByFirstDay(std::vector<const Group*> groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const Group* a, const Group* b) {
        // Dates as "YYYY-MM-DD" sort as text in calendar order. A group whose runs had no date has
        // an empty first day and comes first; the rest group is sorted like any other.
        return a->tally.first_day < b->tally.first_day;
    });
    return groups;
}

// A cause is a share of the runs; its yield would only say whether it is a success.
std::string CauseTable(const YieldSummary& summary) {
    std::string text = "\nJe Ursache:\n      Läufe  Anteil  Median  längste  code\n";
    // Every record counted in a cause is counted in the total too, so the shares add up to 100 %.
    // This table is built only after the zero-runs return, so `all` is never zero.
    const double all = static_cast<double>(summary.Total().runs);
    for (const Group* g : ByRuns(summary.Causes().InOrder())) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "%11s  %6s  %6s  %7s  ",
                      GermanCount(g->tally.runs).c_str(),
                      GermanPercent(static_cast<double>(g->tally.runs) / all).c_str(),
                      MinutesSeconds(g->tally.durations.MedianMs()).c_str(),
                      MinutesSeconds(g->tally.durations.LongestMs()).c_str());
        text += figures + CauseName(*g) + "\n";
    }
    return text;
}

template <typename Name>
std::string Table(const char* heading, const char* last_column,
                  const std::vector<const Group*>& groups, Name name) {
    // Each table is a blank line, its heading, then the shared column header with the table's own
    // last column name.
    std::string text = std::string("\n") + heading + "\n" + kColumns + last_column + "\n";
    for (const Group* g : groups) text += Row(g->tally, name(*g));
    return text;
}

}  // namespace

std::string TextReport(const YieldSummary& summary, const ReadingFacts& reading) {
    const Tally& total = summary.Total();
    std::string text = "Ausbeute der Programmierläufe\n";
    for (const std::string& file : reading.files)
        text += "Protokoll: " + EscapeControls(file) + "\n";
    // One skipped line reads "Zeile"; any other count reads "Zeilen".
    if (reading.damaged_lines > 0)
        text += GermanCount(reading.damaged_lines) + " beschädigte Zeile" +
                (reading.damaged_lines == 1 ? "" : "n") + " übersprungen\n";
    if (!summary.Since().empty()) text += "Seit: " + summary.Since() + "\n";
    if (!total.first_day.empty())
        text += "Zeitraum: " + total.first_day + " bis " + total.last_day + " (Tage in UTC)\n";
    // Stopping here also keeps CauseTable from dividing by zero runs.
    if (total.runs == 0) return text + "Keine Läufe.\n";
    text += "\nGesamt: " + GermanCount(total.runs) + " Läufe, " + GermanCount(total.ok) +
            " erfolgreich, " + GermanCount(total.failed) + " Fehler, " +
            GermanCount(total.cancelled) + " abgebrochen; Ausbeute " +
            GermanPercent(total.Yield()) + "; Dauer: Median " +
            MinutesSeconds(total.durations.MedianMs()) + " min, längste " +
            MinutesSeconds(total.durations.LongestMs()) + " min\n";
    text += Table("Je Tag:", "Tag", summary.Days().InOrder(), DayName);
    text += Table("Je Firmware:", "SHA-256 (Anfang)  Pfad  (Tage)",
                  ByFirstDay(summary.Firmware().InOrder()), FirmwareName);
    text += Table("Je Wandler:", "Rechner  Seriennummer  Port", summary.Converters().InOrder(),
                  ConverterName);
    // The cause table comes last and is sorted by count, while the day and converter tables keep
    // the order of their parts.
    text += CauseTable(summary);
    return text;
}

}  // namespace bw
