/*
 * Builds the yield report as one HTML page from a YieldSummary and the facts of reading the logs.
 * HtmlReport appends the sections in a fixed order: the head with its figures, then, only when
 * there are runs, the daily charts and table, failures by cause, converters, firmware and the
 * latest failed runs, and last the footer. Log texts such as paths, hosts, serials and messages
 * pass through Shown before they enter the markup. The whole stylesheet travels inline in the
 * page.
 */
#include "yield/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/escaped_text.h"
#include "yield/report_words.h"
#include "yield/yield_charts.h"

namespace bw {
namespace {

// The classes ok, failed and cancelled colour both the chart shapes (fill) and the legend and bar
// blocks (background).
constexpr const char* kStyle = R"(
body{font-family:"DejaVu Sans",Arial,Helvetica,sans-serif;color:#1d232a;background:#fff;
 margin:24px auto;max-width:1080px;padding:0 16px;font-size:14px}
h1{font-size:22px;margin:0 0 4px}
h2{font-size:17px;margin:30px 0 10px;padding-bottom:4px;border-bottom:1px solid #cfd5dc}
.meta{color:#56606b;font-size:13px;margin:2px 0}
.figures{display:flex;flex-wrap:wrap;gap:12px;margin:16px 0 4px}
.figure{border:1px solid #d5dae0;border-radius:6px;padding:8px 12px;min-width:90px}
.figure b{display:block;font-size:22px;white-space:nowrap}
.figure span{font-size:12px;color:#56606b}
.figure.good b{color:#23794a}.figure.bad b{color:#b3261e}
svg{display:block;width:100%;height:auto}
svg text{font-family:inherit;font-size:11px;fill:#56606b}
.ok{fill:#2e8b57;background:#2e8b57}.failed{fill:#c62828;background:#c62828}
.cancelled{fill:#9aa3ad;background:#9aa3ad}
.grid{stroke:#e3e7eb;stroke-width:1}
.legend span{display:inline-block;width:11px;height:11px;margin:0 4px 0 14px;vertical-align:-1px}
table{border-collapse:collapse;font-size:13px;margin-top:6px}
th{font-weight:600;color:#3c4650;background:#f3f5f7}
td,th{padding:4px 10px;text-align:right;border-bottom:1px solid #e6e9ed;vertical-align:top}
td.name,th.name{text-align:left}
td.hex{font-family:"DejaVu Sans Mono",Consolas,monospace}
td.message{text-align:left;white-space:pre-wrap;overflow-wrap:anywhere;max-width:360px}
.bar{display:flex;width:300px;height:14px;background:#eef0f2;margin-top:2px}
.bar div{height:100%}
details summary{cursor:pointer;margin:14px 0 4px;color:#3c4650}
footer{margin-top:32px;color:#77818c;font-size:12px}
)";

// Control characters are escaped first and the result is then HTML-escaped, so any character the
// first step produces is escaped for HTML too.
std::string Shown(std::string_view text) {
    return HtmlEscaped(EscapeControls(text));
}

// A message's texts one a line, each escaped.
std::string ShownMessage(std::string_view message) {
    std::string out;
    // Example: "a<b\nc" gives "a&lt;b", a real newline, then "c". Splitting first keeps each
    // newline a line break for the cell's pre-wrap style, where Shown alone would escape it as a
    // control character. Without a newline the loop runs once.
    for (std::size_t from = 0;;) {
        const std::size_t newline = message.find('\n', from);
        out += Shown(message.substr(from, newline - from));
        if (newline == std::string_view::npos) return out;
        out += '\n';
        from = newline + 1;
    }
}

// value and what are inserted unescaped; kind adds a second class such as "good" or "bad", which
// the stylesheet colours.
std::string Figure(const std::string& value, const char* what, const char* kind = "") {
    return std::string("<div class=\"figure ") + kind + "\"><b>" + value + "</b><span>" + what +
           "</span></div>";
}

std::string Head(const YieldSummary& summary, const ReadingFacts& reading) {
    const Tally& total = summary.Total();
    std::string title = "Ausbeute der Programmierläufe";
    // The date range joins the title only when the total has a first day.
    if (!total.first_day.empty()) title += " " + total.first_day + " bis " + total.last_day;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Brennwerk: " +
        title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + title +
        "</h1>\n";
    // Adds one meta line per log file read, each path escaped.
    for (const std::string& file : reading.files)
        html += "<p class=\"meta\">Protokoll: " + Shown(file) + "</p>\n";
    if (!summary.Since().empty()) html += "<p class=\"meta\">Seit " + summary.Since() + "</p>\n";
    // One damaged line reads "1 beschädigte Zeile"; more add the plural "n", and none leaves the
    // line out.
    if (reading.damaged_lines > 0)
        html += "<p class=\"meta\">" + GermanCount(reading.damaged_lines) + " beschädigte Zeile" +
                (reading.damaged_lines == 1 ? "" : "n") + " übersprungen</p>\n";
    // The figures row holds the total's counts, yield and durations; MinutesSeconds formats the
    // median and the longest duration.
    html += "<div class=\"figures\">" + Figure(GermanCount(total.runs), "Läufe") +
            Figure(GermanCount(total.ok), "erfolgreich", "good") +
            Figure(GermanCount(total.failed), "Fehler", "bad") +
            Figure(GermanCount(total.cancelled), "abgebrochen") +
            Figure(GermanPercent(total.Yield()), "Ausbeute") +
            Figure(MinutesSeconds(total.durations.MedianMs()) + " min", "Dauer (Median)") +
            Figure(MinutesSeconds(total.durations.LongestMs()) + " min", "längste Dauer") +
            "</div>\n";
    return html;
}

std::string Legend() {
    return "<p class=\"meta legend\"><span class=\"ok\"></span>erfolgreich"
           "<span class=\"failed\"></span>Fehler<span class=\"cancelled\"></span>abgebrochen</p>\n";
}

// A bar of 100 % split into succeeded, failed and cancelled.
std::string SplitBar(const Tally& t) {
    // With no runs the bar stays empty instead of dividing by zero.
    if (t.runs == 0) return "<div class=\"bar\"></div>";
    const auto part = [&](std::uint64_t n, const char* kind) {
        if (n == 0) return std::string();
        char width[32];
        // Example: 3 of 7 runs succeeded gives width 42.86%; a part with no runs emits no div.
        std::snprintf(width, sizeof width, "%.2f",
                      100.0 * static_cast<double>(n) / static_cast<double>(t.runs));
        return std::string("<div class=\"") + kind + "\" style=\"width:" + width + "%\"></div>";
    };
    return "<div class=\"bar\">" + part(t.ok, "ok") + part(t.failed, "failed") +
           part(t.cancelled, "cancelled") + "</div>";
}

std::string ConverterName(const Group& g) {
    // The rest group gets a fixed name instead of its parts.
    if (g.rest) return "weitere Wandler";
    const auto shown = [](const std::string& part) {
        return part.empty() ? std::string("-") : Shown(part);
    };
    // The three parts appear in the column heading's order, host, serial and port, each "-" when
    // empty.
    return shown(g.parts[0]) + " &middot; " + shown(g.parts[1]) + " &middot; " + shown(g.parts[2]);
}

// The converters, the lowest yield first: a bench position that fails more stands on top.
std::string Converters(const YieldSummary& summary) {
    std::vector<const Group*> groups = summary.Converters().InOrder();
    std::stable_sort(groups.begin(), groups.end(), [](const Group* a, const Group* b) {
        // A group without a yield sorts as 2.0, behind every yield below that; stable_sort keeps
        // InOrder's order among equal yields.
        return a->tally.Yield().value_or(2.0) < b->tally.Yield().value_or(2.0);
    });
    std::string html =
        "<h2>Ausbeute je Wandler</h2>\n" + Legend() +
        "<table><tr><th class=\"name\">Rechner &middot; Seriennummer &middot; Port</th>"
        "<th class=\"name\"></th><th>Ausbeute</th><th>Läufe</th><th>Fehler</th>"
        "<th>Median</th></tr>\n";
    for (const Group* g : groups)
        html += "<tr><td class=\"name\">" + ConverterName(*g) + "</td><td class=\"name\">" +
                SplitBar(g->tally) + "</td><td>" + GermanPercent(g->tally.Yield()) + "</td><td>" +
                GermanCount(g->tally.runs) + "</td><td>" + GermanCount(g->tally.failed) +
                "</td><td>" + MinutesSeconds(g->tally.durations.MedianMs()) + "</td></tr>\n";
    return html + "</table>\n";
}

std::string Firmware(const YieldSummary& summary) {
    std::string html =
        "<h2>Firmware</h2>\n<table><tr><th class=\"name\">SHA-256 (Anfang)</th>"
        "<th class=\"name\">Pfad</th><th class=\"name\">Tage</th><th>Läufe</th>"
        "<th>Fehler</th><th>Ausbeute</th></tr>\n";
    std::vector<const Group*> files = summary.Firmware().InOrder();
    // In the order they went out.
    std::stable_sort(files.begin(), files.end(), [](const Group* a, const Group* b) {
        // first_day compares as a string, and equal days keep InOrder's order.
        return a->tally.first_day < b->tally.first_day;
    });
    for (const Group* g : files) {
        std::string hash, path;
        if (g->rest) {
            path = "weitere Firmware-Dateien";
        } else if (g->parts[0].empty()) {
            path = "ohne Firmware-Datei";
        } else {
            hash = Shown(g->parts[0].substr(0, 12));
            path = Shown(g->parts[1]);
        }
        const Tally& t = g->tally;
        html += "<tr><td class=\"name hex\">" + hash + "</td><td class=\"name\">" + path +
                "</td><td class=\"name\">" + t.first_day + " bis " + t.last_day + "</td><td>" +
                GermanCount(t.runs) + "</td><td>" + GermanCount(t.failed) + "</td><td>" +
                GermanPercent(t.Yield()) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string DayTable(const YieldSummary& summary) {
    // The table sits in a details element, collapsed until its summary is clicked.
    std::string html =
        "<details><summary>Tabelle je Tag</summary>\n<table><tr><th class=\"name\">Tag</th>"
        "<th>Läufe</th><th>erfolgreich</th><th>Fehler</th><th>abgebrochen</th>"
        "<th>Ausbeute</th><th>Median</th><th>längste</th></tr>\n";
    for (const Group* g : summary.Days().InOrder()) {
        const Tally& t = g->tally;
        // The rest group and a group with an empty day get fixed German labels.
        const std::string day = g->rest               ? "weitere Tage"
                                : g->parts[0].empty() ? "ohne Datum"
                                                      : g->parts[0];
        html += "<tr><td class=\"name\">" + day + "</td><td>" + GermanCount(t.runs) + "</td><td>" +
                GermanCount(t.ok) + "</td><td>" + GermanCount(t.failed) + "</td><td>" +
                GermanCount(t.cancelled) + "</td><td>" + GermanPercent(t.Yield()) + "</td><td>" +
                MinutesSeconds(t.durations.MedianMs()) + "</td><td>" +
                MinutesSeconds(t.durations.LongestMs()) + "</td></tr>\n";
    }
    return html + "</table>\n</details>\n";
}

std::string FailedRuns(const YieldSummary& summary) {
    // LatestFailures may hold fewer runs than the total failed count; the line below says which.
    const std::vector<FailedRun> runs = summary.LatestFailures();
    std::string html = "<h2>Fehlgeschlagene Läufe</h2>\n<p class=\"meta\">";
    if (runs.empty()) return html + "Keine.</p>\n";
    // With 20 failures kept of 35 the line reads "Die letzten 20 von 35."; when all are kept, it
    // reads "Alle 20.".
    html += runs.size() < summary.Total().failed
                ? "Die letzten " + GermanCount(runs.size()) + " von " +
                      GermanCount(summary.Total().failed) + "."
                : "Alle " + GermanCount(runs.size()) + ".";
    html +=
        "</p>\n<table><tr><th class=\"name\">Beginn (UTC)</th><th class=\"name\">Rechner</th>"
        "<th class=\"name\">Seriennummer</th><th class=\"name\">Port</th>"
        "<th class=\"name\">Ursache</th><th class=\"name\">Meldung</th></tr>\n";
    // Rows are written in reverse of LatestFailures' order.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        html += "<tr><td class=\"name\">" + Shown(run->started) + "</td><td class=\"name\">" +
                Shown(run->host) + "</td><td class=\"name\">" +
                (run->serial.empty() ? "-" : Shown(run->serial)) + "</td><td class=\"name\">" +
                Shown(run->port) + "</td><td class=\"name\">" +
                (run->code.empty() ? "-" : Shown(run->code)) + "</td><td class=\"message\">" +
                ShownMessage(run->message) + "</td></tr>\n";
    return html + "</table>\n";
}

}  // namespace

// Escapes the five characters special in HTML text and attributes and copies every other byte, so
// "a<b" becomes "a&lt;b"; the reserve covers input with nothing to escape.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string HtmlReport(const YieldSummary& summary, const ReadingFacts& reading) {
    std::string html = Head(summary, reading);
    // Without runs the report ends after the head, whose figures then show zero runs.
    if (summary.Total().runs == 0) return html + "<p>Keine Läufe.</p>\n</body>\n</html>\n";
    // The failure chart carries its own scale, as its caption says.
    html += "<h2>Läufe je Tag</h2>\n" + Legend() + DailyChart(summary) +
            "<p class=\"meta\">Fehler je Tag, eigener Maßstab:</p>\n" + DailyFailureChart(summary) +
            DayTable(summary);
    html += "<h2>Fehler nach Ursache</h2>\n" + CauseBars(summary);
    html += Converters(summary) + Firmware(summary) + FailedRuns(summary);
    html +=
        "<footer>Erstellt mit brennwerk --summary. Tage in UTC. Ausbeute: erfolgreiche unter den "
        "erfolgreichen und fehlgeschlagenen Läufen (abgebrochene zählen nicht). Median auf die "
        "Sekunde genau.</footer>\n</body>\n</html>\n";
    return html;
}

}  // namespace bw
