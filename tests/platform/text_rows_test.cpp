// A bench's rows in the terminal face: into a pipe whole lines only, each begun with its
// converter, so that several runs never run into each other, and a failure said once on the
// error stream with what to do; on a terminal one line per converter, redrawn in place, never
// wider than the terminal; what a device reports never reaches the terminal raw.

#include "platform/text/text_rows.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bw {
namespace {

using Ending = TextRows::Ending;

// rfind(…, 0) == 0 is a prefix test: any text beginning "ID nicht" gets a hint, all others get the
// empty string.
std::string Hint(const std::string& text) {
    return text.rfind("ID nicht", 0) == 0 ? "Diese Firmware passt nicht zu dieser Platine." : "";
}

// Aggregate order of TextRowsSettings as the two helpers fill it: terminal flag, width callback
// (left empty for a pipe), quiet, hint.
TextRowsSettings Piped(bool quiet = false) {
    return TextRowsSettings{false, {}, quiet, Hint};
}

TextRowsSettings Terminal(int width) {
    return TextRowsSettings{true, [width] { return width; }, false, Hint};
}

// Two runs interleaved as a bench interleaves them.
void TwoRuns(TextRows& rows) {
    rows.Title("COM5", "COM5  A6008isP");
    rows.Title("COM7", "COM7  B7119jtQ");
    rows.Stage("COM5", "Connect");
    rows.Stage("COM7", "Connect");
    // In a pipe, 14 and 27 come out as the 10 % and 20 % lines, while COM7 fails in between
    // without stopping COM5.
    rows.Progress("COM5", 14);
    rows.Progress("COM5", 27);
    rows.Outcome("COM7", Ending::kFailed, "ID nicht abgestimmt!");
    rows.Progress("COM5", 100);
    rows.Stage("COM5", "Programmierung erfolgreich beendet!");
    rows.Outcome("COM5", Ending::kSucceeded, "Programmierung erfolgreich beendet!");
}

// Every output line begins with the row's title. The failure goes only to the error stream, as
// "title: Fehler: text" followed by its hint. The success text appears once on the output.
TEST(TextRows, IntoAPipeEachLineNamesItsConverterAndAFailureIsSaidOnce) {
    std::ostringstream out, err;
    TextRows rows(out, err, Piped());
    TwoRuns(rows);
    EXPECT_EQ(out.str(),
              "COM5  A6008isP: Connect\n"
              "COM7  B7119jtQ: Connect\n"
              "COM5  A6008isP: [##                  ]  10 %\n"
              "COM5  A6008isP: [####                ]  20 %\n"
              "COM5  A6008isP: [####################] 100 %\n"
              "COM5  A6008isP: Programmierung erfolgreich beendet!\n");
    EXPECT_EQ(err.str(),
              "COM7  B7119jtQ: Fehler: ID nicht abgestimmt!\n"
              "Abhilfe: Diese Firmware passt nicht zu dieser Platine.\n");
}

// Quiet silences the output stream entirely, while the failure line still heads the error stream.
TEST(TextRows, QuietIntoAPipeOnlyTheFailuresAreSaid) {
    std::ostringstream out, err;
    TextRows rows(out, err, Piped(true));
    TwoRuns(rows);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("COM7  B7119jtQ: Fehler: ID nicht abgestimmt!\n", 0), 0u);
}

// What a terminal shows after the bytes written to it: the cursor moves and erasures the
// block uses, lines wrapped at the terminal's width as a terminal wraps them.
std::vector<std::string> Screen(const std::string& bytes, int width) {
    // One row of UTF-32 cells per screen line, so a multibyte character takes one cell.
    std::vector<std::u32string> lines(1);
    std::size_t row = 0, column = 0;
    auto put = [&](char32_t c) {
        // The wrap happens only when a character arrives past the last column, not on filling it,
        // as terminals do. So a line exactly as wide as the screen does not add a row by itself.
        if (column == static_cast<std::size_t>(width)) {  // wraps
            ++row, column = 0;
            if (row == lines.size()) lines.emplace_back();
        }
        std::u32string& line = lines[row];
        if (line.size() <= column) line.resize(column + 1, U' ');
        line[column++] = c;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Reads ESC '[' digits letter: i + 2 skips ESC and '['. A missing count means 1. 'F' moves
        // up n lines to column 0 (never above the top). 'K' cuts the line at the cursor. 'J' also
        // drops every line below.
        if (c == '\x1b') {
            std::size_t end = i + 2;
            while (end < bytes.size() && (bytes[end] >= '0' && bytes[end] <= '9')) ++end;
            const int n = end > i + 2 ? std::stoi(bytes.substr(i + 2, end - i - 2)) : 1;
            const char op = bytes[end];
            if (op == 'F') row -= std::min<std::size_t>(row, n), column = 0;
            if (op == 'K' && lines[row].size() > column) lines[row].resize(column);
            if (op == 'J')
                lines[row].resize(std::min(lines[row].size(), column)), lines.resize(row + 1);
            i = end;
        } else if (c == '\n') {
            ++row, column = 0;
            if (row == lines.size()) lines.emplace_back();
        } else if ((c & 0xC0) != 0x80) {
            put(c);  // one cell per character; its bytes' value does not matter here
        }
    }
    std::vector<std::string> shown;
    for (const std::u32string& line : lines) {
        std::string text;
        // Non-ASCII cells come back as '~', so a cut-marking "…" is one byte in the result and
        // lengths equal column counts.
        for (char32_t c : line) text += c < 0x80 ? static_cast<char>(c) : '~';
        shown.push_back(text);
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
}

// Three rows are updated 101 times at widths from 21 to 132. Afterwards exactly three screen lines
// must remain: any stale or wrapped line would add one. Each must be narrower than the width.
TEST(TextRows, OnATerminalTheBlockStandsInPlaceAtEveryWidth) {
    for (int width : {21, 30, 40, 60, 80, 132}) {
        std::ostringstream out, err;
        TextRows rows(out, err, Terminal(width));
        rows.Title("ttyUSB0", "ttyUSB0  A6008isP");
        rows.Title("ttyUSB1", "ttyUSB1  B7119jtQ");
        rows.Title("ttyUSB2", "ttyUSB2  C8220kuR");
        for (int p = 0; p <= 100; ++p) {
            rows.Stage("ttyUSB0", p < 50 ? "Flash löschen" : "Code-Flash programmieren");
            rows.Progress("ttyUSB0", p);
            rows.Elapsed("ttyUSB0", "0:" + std::to_string(10 + p / 10));
            rows.Progress("ttyUSB1", p / 2);
            if (p == 30)
                rows.Outcome("ttyUSB2", Ending::kFailed,
                             "Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      "
                             "Datenübertragung abgebrochen!");
        }
        rows.Outcome("ttyUSB0", Ending::kSucceeded, "Programmierung erfolgreich beendet!");
        rows.Outcome("ttyUSB1", Ending::kCancelled, "abgebrochen");
        const std::vector<std::string> screen = Screen(out.str(), width);
        ASSERT_EQ(screen.size(), 3u) << "width " << width << ": stale or wrapped lines";
        // Each row as far as the terminal is wide (the last column free, "…" where cut).
        const std::string expected[] = {"ttyUSB0  A6008isP  Programmierung erfolgreich beendet!",
                                        "ttyUSB1  B7119jtQ  abgebrochen",
                                        "ttyUSB2  C8220kuR  Fehler: Baudrate"};
        for (int i = 0; i < 3; ++i) {
            const std::string& line = screen[static_cast<std::size_t>(i)];
            EXPECT_LT(static_cast<int>(line.size()), width) << line;
            // The last character of a line may be the cut marker, so only up to line.size() − 1
            // characters are compared. For example, at width 21 a 20-character line has its first
            // 19 checked.
            const std::size_t shown = std::min(expected[i].size(), line.size() - 1);
            EXPECT_EQ(line.substr(0, shown), expected[i].substr(0, shown)) << width << ": " << line;
        }
    }
}

// At 18 columns even the narrowest bar cannot fit, so no escape sequence may appear and the lines
// come as in a pipe.
TEST(TextRows, BelowTheNarrowestBarOnlyWholeLinesCome) {
    std::ostringstream out, err;
    TextRows rows(out, err, Terminal(18));
    TwoRuns(rows);
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("COM5  A6008isP: Connect\n"), std::string::npos);
}

TEST(TextRows, ARowFitsTheTerminal) {
    for (int columns : {30, 40, 60, 100}) {
        const std::string line =
            TextRows::RowLine("ttyUSB0  A6008isP", 40, "Code-Flash programmieren", columns - 1);
        int characters = 0;
        for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
        EXPECT_LE(characters, columns - 1) << line;
        EXPECT_EQ(line.rfind("ttyUSB0  A6008isP", 0), 0u) << line;
    }
}

TEST(TextRows, ControlCharactersOfADeviceAreShownEscaped) {
    std::ostringstream piped, err;
    TextRows pipe(piped, err, Piped());
    // The title holds ESC and BEL bytes. Both faces must write them as backslash-x text, never as
    // the raw bytes.
    pipe.Title("COM5", "COM5  A\x1b]0;x\x07");
    pipe.Stage("COM5", "Connect");
    std::ostringstream drawn;
    TextRows terminal(drawn, err, Terminal(80));
    terminal.Title("COM5", "COM5  A\x1b]0;x\x07");
    terminal.Outcome("COM5", Ending::kFailed, "ID nicht abgestimmt!");
    for (const std::string& shown : {piped.str(), drawn.str()}) {
        EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
        EXPECT_NE(shown.find("A\\x1b]0;x\\x07"), std::string::npos) << shown;
    }
}

// A converter plugged in again on its port starts its row afresh.
TEST(TextRows, ARestartedRowStartsAfresh) {
    // After the failed Outcome, a new Title on the same port resets the row. The same "Connect"
    // therefore prints again instead of being dropped as a repeat, and progress restarts from
    // nothing.
    std::ostringstream out, err;
    TextRows rows(out, err, Piped());
    rows.Title("COM9", "COM9  FTZZ0002");
    rows.Stage("COM9", "Connect");
    rows.Outcome("COM9", Ending::kFailed, "ComPortError:  COM9 !");
    rows.Title("COM9", "COM9  FTZZ0002");
    rows.Stage("COM9", "Connect");
    rows.Progress("COM9", 10);
    EXPECT_EQ(out.str(),
              "COM9  FTZZ0002: Connect\n"
              "COM9  FTZZ0002: Connect\n"
              "COM9  FTZZ0002: [##                  ]  10 %\n");
    EXPECT_EQ(err.str(), "COM9  FTZZ0002: Fehler: ComPortError:  COM9 !\n");
}

}  // namespace
}  // namespace bw
