// A bench's rows in the terminal face: into a pipe whole lines only, each begun with its
// converter, so that several runs never run into each other; on a terminal one line per
// converter, redrawn in place; what a device reports never reaches the terminal raw.

#include "platform/text/text_rows.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace bw {
namespace {

// Two runs interleaved as a bench interleaves them.
void TwoRuns(TextRows& rows) {
    rows.Title("COM5", "COM5  A6008isP");
    rows.Title("COM7", "COM7  B7119jtQ");
    rows.Stage("COM5", "Connect");
    rows.Stage("COM7", "Connect");
    rows.Progress("COM5", 14);
    rows.Progress("COM5", 27);
    rows.Stage("COM7", "ID nicht abgestimmt!");
    rows.Outcome("COM7", true);
    rows.Progress("COM5", 100);
    rows.Stage("COM5", "Programmierung erfolgreich beendet!");
    rows.Outcome("COM5", false);
}

TEST(TextRows, IntoAPipeEachLineNamesItsConverter) {
    std::ostringstream out;
    TextRows rows(out, false, {});
    TwoRuns(rows);
    EXPECT_EQ(out.str(),
              "COM5  A6008isP: Connect\n"
              "COM7  B7119jtQ: Connect\n"
              "COM5  A6008isP: [##                  ]  10 %\n"
              "COM5  A6008isP: [####                ]  20 %\n"
              "COM7  B7119jtQ: ID nicht abgestimmt!\n"
              "COM7  B7119jtQ: Fehler: ID nicht abgestimmt!\n"
              "COM5  A6008isP: [####################] 100 %\n"
              "COM5  A6008isP: Programmierung erfolgreich beendet!\n");
}

TEST(TextRows, OnATerminalTheBlockIsRedrawnInPlace) {
    std::ostringstream out;
    TextRows rows(out, true, [] { return 80; });
    TwoRuns(rows);
    const std::string shown = out.str();
    // The last drawing: both rows, after going up over the block drawn before.
    const std::string last = shown.substr(shown.rfind("\x1b[2F"));
    EXPECT_EQ(last,
              "\x1b[2F"
              "COM5  A6008isP  Programmierung erfolgreich beendet!\x1b[K\n"
              "COM7  B7119jtQ  Fehler: ID nicht abgestimmt!\x1b[K\n");
    EXPECT_EQ(shown.find('\r'), std::string::npos);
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
    std::ostringstream piped;
    TextRows pipe(piped, false, {});
    pipe.Title("COM5", "COM5  A\x1b]0;x\x07");
    pipe.Stage("COM5", "Connect");
    std::ostringstream drawn;
    TextRows terminal(drawn, true, [] { return 80; });
    terminal.Title("COM5", "COM5  A\x1b]0;x\x07");
    for (const std::string& shown : {piped.str(), drawn.str()}) {
        EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
        EXPECT_NE(shown.find("A\\x1b]0;x\\x07"), std::string::npos) << shown;
    }
}

// A converter plugged in again on its port starts its row afresh.
TEST(TextRows, ARetitledRowStartsAfresh) {
    std::ostringstream out;
    TextRows rows(out, false, {});
    rows.Title("COM9", "COM9  FTZZ0002");
    rows.Stage("COM9", "ComPortError:  COM9 !");
    rows.Outcome("COM9", true);
    rows.Title("COM9", "COM9  FTZZ0002");
    rows.Stage("COM9", "Connect");
    rows.Progress("COM9", 10);
    EXPECT_EQ(out.str(),
              "COM9  FTZZ0002: ComPortError:  COM9 !\n"
              "COM9  FTZZ0002: Fehler: ComPortError:  COM9 !\n"
              "COM9  FTZZ0002: Connect\n"
              "COM9  FTZZ0002: [##                  ]  10 %\n");
}

}  // namespace
}  // namespace bw
