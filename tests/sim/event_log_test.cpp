// The event log's lines: names, fields and value formats of every event.

#include "eventlog/event_log.h"

#include <gtest/gtest.h>

#include <sstream>

#include "booted_board.h"
#include "eventlog/sha256.h"
#include "platform/controls.h"
#include "platform/device_arrivals.h"
#include "sim/model/board_summary.h"
#include "sim/model/sim_board.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// A virtual clock the test advances by hand, and a log that writes each line to out and keeps it
// in Events(); clock and out are declared before log, so both exist when log is built from them.
class EventLogTest : public ::testing::Test {
  protected:
    json Last() const { return log.Events().back(); }
    std::unique_ptr<Clock> clock = MakeVirtualClock();
    std::ostringstream out;
    EventLog log{*clock, &out};
};

struct FormatCase {
    std::function<void(EventLog&)> emit;
    const char* line;  // the whole line, t = 12.5
};

class EventFormat : public EventLogTest, public ::testing::WithParamInterface<FormatCase> {};

// Each emitter must write exactly one line, and the event kept in memory must equal that line
// parsed back.
TEST_P(EventFormat, WritesOneLineWithTimeAndNameFirst) {
    clock->AdvanceTo(12.5);
    GetParam().emit(log);
    EXPECT_EQ(out.str(), std::string(GetParam().line) + "\n");
    EXPECT_EQ(Last(), json::parse(GetParam().line));
}

// Three bytes that show upper-case hex without separators: 41800A.
const std::uint8_t kBytes[] = {0x41, 0x80, 0x0a};

INSTANTIATE_TEST_SUITE_P(
    Table, EventFormat,
    ::testing::Values(
        FormatCase{[](EventLog& l) { l.OnWindow("Brennwerk v7.3", 584, 170, false); },
                   R"({"t":12.5,"ev":"window","caption":"Brennwerk v7.3","width":584,)"
                   R"("height":170,"visible":false})"},
        FormatCase{[](EventLog& l) { l.OnBeep(); }, R"({"t":12.5,"ev":"beep"})"},
        FormatCase{[](EventLog& l) { l.OnDialog(DialogKind::Error, "Fehler", "a\nb"); },
                   R"({"t":12.5,"ev":"dialog","type":"error","caption":"Fehler","text":"a\nb"})"},
        FormatCase{[](EventLog& l) { l.OnDialog(DialogKind::Information, "Information", "x"); },
                   R"({"t":12.5,"ev":"dialog","type":"information","caption":"Information",)"
                   R"("text":"x"})"},
        FormatCase{[](EventLog& l) { l.OnDialog(DialogKind::Exception, "Brennwerk", "x."); },
                   R"({"t":12.5,"ev":"dialog","type":"exception","caption":"Brennwerk",)"
                   R"("text":"x."})"},
        FormatCase{[](EventLog& l) { l.OnTone(reinterpret_cast<const std::uint8_t*>("abc"), 3); },
                   R"({"t":12.5,"ev":"tone","bytes":3,"sha256":)"
                   R"("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"})"},
        FormatCase{[](EventLog& l) { l.OnLabel("statusLabel", "Flash löschen"); },
                   R"({"t":12.5,"ev":"label","text":"Flash löschen"})"},
        FormatCase{[](EventLog& l) { l.OnProgress("ProgressBar", 42); },
                   R"({"t":12.5,"ev":"progress","pos":42})"},
        FormatCase{[](EventLog& l) { l.OnPanelColor("ModePanel", clLime); },
                   R"({"t":12.5,"ev":"panel","name":"ModePanel","color":"clLime"})"},
        FormatCase{[](EventLog& l) { l.OnPanelColor("ResetPanel", clGreen); },
                   R"({"t":12.5,"ev":"panel","name":"ResetPanel","color":"clGreen"})"},
        FormatCase{[](EventLog& l) { l.OnEnabled("SuchenButton", false); },
                   R"({"t":12.5,"ev":"enabled","control":"SuchenButton","value":false})"},
        FormatCase{[](EventLog& l) {
                       // selected is an index into items; the next case pairs -1 with an empty
                       // list.
                       l.OnCombo({"COM1", "COM5"}, 1);
                   },
                   R"({"t":12.5,"ev":"combo","items":["COM1","COM5"],"selected":1})"},
        FormatCase{[](EventLog& l) { l.OnCombo({}, -1); },
                   R"({"t":12.5,"ev":"combo","items":[],"selected":-1})"},
        FormatCase{[](EventLog& l) { l.OnTestOpen("\\\\.\\COM5", true); },
                   R"({"t":12.5,"ev":"test_open","device":"\\\\.\\COM5","ok":true,)"
                   R"("port":"COM5"})"},
        FormatCase{[](EventLog& l) { l.OnPort(PortAction::Open, "\\\\.\\COM5"); },
                   R"({"t":12.5,"ev":"port","action":"open","device":"\\\\.\\COM5",)"
                   R"("port":"COM5"})"},
        FormatCase{[](EventLog& l) { l.OnPort(PortAction::Close, "\\\\.\\COM5"); },
                   R"({"t":12.5,"ev":"port","action":"close","device":"\\\\.\\COM5",)"
                   R"("port":"COM5"})"},
        FormatCase{[](EventLog& l) { l.OnPort(PortAction::OpenFailed, "\\\\.\\COM9"); },
                   R"({"t":12.5,"ev":"port","action":"open_failed","device":"\\\\.\\COM9",)"
                   R"("port":"COM9"})"},
        FormatCase{[](EventLog& l) { l.OnLine("\\\\.\\COM7", "RTS", true); },
                   R"({"t":12.5,"ev":"line","name":"RTS","value":true,"port":"COM7"})"},
        FormatCase{[](EventLog& l) { l.OnTx("\\\\.\\COM5", kBytes, 3); },
                   R"({"t":12.5,"ev":"tx","hex":"41800A","port":"COM5"})"},
        FormatCase{[](EventLog& l) { l.OnPortError("\\\\.\\COM12", "gone"); },
                   R"({"t":12.5,"ev":"port_error","text":"gone","port":"COM12"})"},
        FormatCase{[](EventLog& l) { l.OnExit(0); }, R"({"t":12.5,"ev":"exit","code":0})"},
        FormatCase{[](EventLog& l) {
                       l.OnDeviceChange({DeviceChange::Kind::Arrived, "COM9", "FTZZ0002"});
                   },
                   R"({"t":12.5,"ev":"plug","port":"COM9","serial":"FTZZ0002"})"},
        FormatCase{[](EventLog& l) {
                       l.OnDeviceChange({DeviceChange::Kind::Removed, "COM5", ""});
                   },
                   R"({"t":12.5,"ev":"unplug","port":"COM5"})"}));

TEST_F(EventLogTest, OnlyTheStatusLabelIsLogged) {
    log.OnLabel("Label1", "Brennwerk");
    EXPECT_TRUE(log.Events().empty());
}

TEST_F(EventLogTest, TimeCountsFromTheOriginAndDropsFloatingPointNoise) {
    // 10 / 9.6 * 3 is 3.125 only up to rounding; the log must still write exactly 3.125 once the
    // origin 100 is subtracted.
    clock->AdvanceTo(100 + 10.0 / 9.6 * 3);
    // The origin is set after the clock moved and still applies to the events that follow.
    log.SetOrigin(100);
    log.OnBeep();
    EXPECT_EQ(Last()["t"].get<double>(), 3.125);
}

TEST_F(EventLogTest, EndCarriesTheBoardsFlashAndPages) {
    Board board = Booted();
    // A page frame for 0x8100 (address bytes 0x81, 0x00), sent after an erase.
    Bytes frame = {0x41, 0x81, 0x00};
    frame.insert(frame.end(), 256, 0x00);
    for (std::uint8_t b : Bytes{0xA7, 0xD0}) board.Receive(b, 0);
    for (std::uint8_t b : frame) board.Receive(b, 0);
    // End takes its time as an argument, so t is 77, not the clock's time.
    log.End(77, "ended", BoardSummary(board));
    json e = Last();
    EXPECT_EQ(e["t"], 77);
    EXPECT_EQ(e["ev"], "end");
    EXPECT_EQ(e["state"], "ended");
    EXPECT_EQ(e["board"]["erased"], true);
    // Pages are listed as hex text of their addresses.
    EXPECT_EQ(e["board"]["pages"], json::array({"8100"}));
    EXPECT_EQ(e["board"]["flash_sha256"], Sha256Hex(board.Flash().data(), board.Flash().size()));
}

TEST_F(EventLogTest, PageNamesHaveAtLeastFourDigits) {
    Board board = Booted();
    // Page 0, written without an erase; it is still listed, and End pads its name to four digits.
    Bytes frame = {0x41, 0x00, 0x00};
    frame.insert(frame.end(), 256, 0x00);
    for (std::uint8_t b : frame) board.Receive(b, 0);
    log.End(0, "idle", BoardSummary(board));
    EXPECT_EQ(Last()["board"]["pages"], json::array({"0000"}));
}

TEST_F(EventLogTest, BadUtf8IsReplacedNotFatal) {
    log.OnDialog(DialogKind::Error, "Fehler", "Port \xFC");
    // The invalid byte 0xFC becomes the UTF-8 replacement character U+FFFD instead of breaking the
    // JSON output.
    EXPECT_EQ(Last()["text"], "Port \xEF\xBF\xBD");
}

TEST(ColorNames, NameTheKnownColoursAndSpellOthers) {
    EXPECT_EQ(ColorName(clGreen), "clGreen");
    EXPECT_EQ(ColorName(clLime), "clLime");
    EXPECT_EQ(ColorName(clBtnFace), "clBtnFace");
    // Unknown colours are spelt as $ followed by eight upper-case hex digits.
    EXPECT_EQ(ColorName(0x0000FF), "$000000FF");
}

}  // namespace
}  // namespace bw::sim
