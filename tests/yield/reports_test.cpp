// The two reports: the German figures, the tables of the text, and the page; what a record file
// holds reaches neither raw (control characters escaped in the text, everything HTML-escaped in
// the page), and the page needs nothing from elsewhere.

#include <gtest/gtest.h>

#include <string>

#include "yield/html_report.h"
#include "yield/record_fields.h"
#include "yield/report_words.h"
#include "yield/text_report.h"

namespace bw {
namespace {

// Counts group thousands with a dot. Percentages use a decimal comma and are cut, not rounded, to
// one place, so 0.9999 gives 99,9 and 2/3 gives 66,6. Durations are cut to whole seconds, so
// 114850 ms is 114 s, shown as 1:54, and minutes run past 59, as in 60:00.
TEST(ReportWords, GermanFigures) {
    EXPECT_EQ(GermanCount(0), "0");
    EXPECT_EQ(GermanCount(999), "999");
    EXPECT_EQ(GermanCount(1000), "1.000");
    EXPECT_EQ(GermanCount(1234567), "1.234.567");
    EXPECT_EQ(GermanPercent(std::nullopt), "-");
    EXPECT_EQ(GermanPercent(1.0), "100,0 %");
    EXPECT_EQ(GermanPercent(0.0), "0,0 %");
    EXPECT_EQ(GermanPercent(0.965), "96,5 %");
    EXPECT_EQ(GermanPercent(0.9999), "99,9 %");  // not yet all
    EXPECT_EQ(GermanPercent(2.0 / 3.0), "66,6 %");
    EXPECT_EQ(MinutesSeconds(std::nullopt), "-");
    EXPECT_EQ(MinutesSeconds(114850), "1:54");
    EXPECT_EQ(MinutesSeconds(45000), "0:45");
    EXPECT_EQ(MinutesSeconds(3600000), "60:00");
}

TEST(ReportWords, CausesByCodeOrByTheResultOfOlderRecords) {
    // A known code gets its German label and an unknown code stays as it is. An empty code falls
    // back to the record's result, and with neither the label says there is no result.
    EXPECT_EQ(CauseLabel("line_error", ""), "line_error: Leitungsfehler (Kabel zur Platine)");
    EXPECT_EQ(CauseLabel("new_code", ""), "new_code");
    EXPECT_EQ(CauseLabel("", "failed"), "Fehler (ohne code, ältere Version)");
    EXPECT_EQ(CauseLabel("", "ok"), "erfolgreich (ohne code, ältere Version)");
    EXPECT_EQ(CauseLabel("", "cancelled"), "abgebrochen (ohne code, ältere Version)");
    EXPECT_EQ(CauseLabel("", ""), "ohne Ergebnis");
    // Success holds for the code ok, or for no code together with the result ok.
    EXPECT_TRUE(IsSuccessCause("ok", ""));
    EXPECT_TRUE(IsSuccessCause("", "ok"));
    EXPECT_FALSE(IsSuccessCause("mode_still_on", "failed"));
}

// Records whose every text was written by somebody else.
YieldSummary HostileSummary() {
    YieldSummary s;
    // The first record carries markup and control characters in every text field; the second is
    // plain and leaves serial null.
    const char* const kLines[] = {
        R"({"started":"2026-03-02T06:00:00.000Z","result":"failed","code":"<b>x</b>",)"
        R"("host":"\u001b]0;owned\u0007<script>alert(1)</script>",)"
        R"("converter":{"serial":"\"><img src=x onerror=alert(2)>","port":"tty\u009bUSB0"},)"
        R"("firmware":{"path":"/fw/&amp;/\u001b[2J","sha256":"<svg onload=alert(3)>"},)"
        R"("message":"Zeile 1\n<style>body{display:none}</style>\u001b[31m","duration_ms":5000})",
        R"({"started":"2026-03-03T06:00:00.000Z","result":"ok","code":"ok","duration_ms":114850,)"
        R"("host":"bench-2","converter":{"serial":null,"port":"ttyUSB1"}})",
    };
    // One RecordFields serves both lines, since each read fills it anew before Add counts it.
    RecordFields f;
    std::string why;
    for (const char* line : kLines) {
        EXPECT_TRUE(ReadRecordFields(line, f, why)) << why;
        s.Add(f);
    }
    return s;
}

// The file name carries a control character, and one damaged line is reported.
const ReadingFacts kReading{{"/srv/runs/\x1b[31mbench.jsonl"}, 1};

TEST(TextReport, TablesPerKindWithEveryTextEscaped) {
    const std::string text = TextReport(HostileSummary(), kReading);
    // Worked figures: one ok run and one failed run give a yield of 50,0 %, and the median of 5000
    // and 114850 ms is the lower one, 5 s, shown as 0:05. Control characters appear as \x escapes,
    // while markup stays as written, since the text is no page.
    for (const char* expected :
         {"Protokoll: /srv/runs/\\x1b[31mbench.jsonl", "1 beschädigte Zeile übersprungen",
          "Zeitraum: 2026-03-02 bis 2026-03-03 (Tage in UTC)",
          "Gesamt: 2 Läufe, 1 erfolgreich, 1 Fehler, 0 abgebrochen; Ausbeute 50,0 %",
          "Median 0:05 min, längste 1:54 min", "Je Tag:", "Je Firmware:", "Je Wandler:",
          "Je Ursache:", "  2026-03-02\n", "\\x1b]0;owned\\x07<script>", "tty\\xc2\\x9bUSB0",
          "bench-2  -  ttyUSB1", "/fw/&amp;/\\x1b[2J", "<b>x</b>"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Apart from line breaks, no byte below 0x20 may remain in the text.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 || c == '\n') << "control character " << int(b);
    }
    // The two UTF-8 bytes of the port's C1 control character must not appear raw either.
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
}

TEST(TextReport, NoRunsSaysSo) {
    // A summary given a since day but no records still names that day and says that there were no
    // runs.
    const std::string text = TextReport(YieldSummary("2030-01-01"), {{"runs.jsonl"}, 0});
    EXPECT_NE(text.find("Seit: 2030-01-01\nKeine Läufe.\n"), std::string::npos) << text;
}

TEST(HtmlReport, EverythingReadIsEscapedAndNothingComesFromElsewhere) {
    // Every text read is HTML-escaped once, so the path's &amp; becomes &amp;amp;, and control
    // characters are written as \x escapes. A Content-Security-Policy of default-src 'none' keeps
    // the page from loading anything.
    const std::string page = HtmlReport(HostileSummary(), kReading);
    for (const char* absent : {"<script", "<img", "<svg onload", "<style>body", "<b>x",
                               "onerror=alert(2)>", "\x1b", "\x07", "\xc2\x9b", " src=\"", "href=",
                               "url(", "@import", "<link", "<iframe", "<object", "<embed"}) {
        EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    }
    for (const char* present :
         {"&lt;script&gt;alert(1)&lt;/script&gt;", "&quot;&gt;&lt;img src=x",
          "/fw/&amp;amp;/\\x1b[2J", "&lt;b&gt;x&lt;/b&gt;", "Zeile 1\n&lt;style&gt;",
          "Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\"",
          "<!DOCTYPE html>", "<html lang=\"de\">", "<meta charset=\"utf-8\">", "<svg viewBox",
          "Läufe je Tag", "Fehler nach Ursache", "Ausbeute je Wandler", "Fehlgeschlagene Läufe"}) {
        EXPECT_NE(page.find(present), std::string::npos) << present;
    }
    // The one address on the page names SVG's namespace; nothing is fetched from it.
    std::size_t at = 0, addresses = 0;
    // Each "http:" must begin the 26-character SVG namespace string; moving at one past each match
    // keeps the search going.
    while ((at = page.find("http:", at)) != std::string::npos) {
        EXPECT_EQ(page.compare(at, 26, "http://www.w3.org/2000/svg"), 0);
        ++at;
        ++addresses;
    }
    EXPECT_GT(addresses, 0u);
}

TEST(HtmlReport, AYearOnACalendarAxisWithItsMonths) {
    YieldSummary s;
    RecordFields f;
    std::string why;
    for (const char* line : {R"({"started":"2026-01-05T06:00:00.000Z","result":"ok"})",
                             R"({"started":"2026-12-30T06:00:00.000Z","result":"failed"})"}) {
        ASSERT_TRUE(ReadRecordFields(line, f, why));
        s.Add(f);
    }
    // Runs in the first and the last month put a whole year on the axis. The first month is
    // labelled with its year and the others by name alone, and the title reports the latest day's
    // single run and failure.
    const std::string page = HtmlReport(s, {{"a"}, 0});
    for (const char* month : {">Jan 2026<", ">Feb<", ">Jun<", ">Dez<"})
        EXPECT_NE(page.find(month), std::string::npos) << month;
    EXPECT_NE(page.find("<title>2026-12-30: 1 Läufe, 1 Fehler, Ausbeute 0,0 %</title>"),
              std::string::npos);
    EXPECT_NE(page.find("Alle 1."), std::string::npos);
}

}  // namespace
}  // namespace bw
