// Line errors: reported at the start of a reading, writing or counting call, or at the next
// processing of messages when the line watch saw them first; once.

#include <functional>

#include "comport_fixture.h"

namespace bw::test {
namespace {

// The name is used both in the test names and in the expected log line.
struct LineErrorCall {
    const char* name;
    std::function<void(SerialPort&)> call;
};

void PrintTo(const LineErrorCall& c, std::ostream* os) {
    *os << c.name;
}

const std::uint8_t kFrame[2] = {0x50, 0x70};

// These are the calls that check for line errors on entry. The modem-line calls are not among
// them, as the last test shows.
const LineErrorCall kCallsReportingLineErrors[] = {
    {"InputCount", [](SerialPort& p) { p.InputCount(); }},
    {"ReadByte", [](SerialPort& p) { p.ReadByte(); }},
    {"WriteByte", [](SerialPort& p) { p.WriteByte(0x70); }},
    {"Write", [](SerialPort& p) { p.Write(kFrame, 2, true); }},
};

// Opens the port and arms one byte of input together with a framing error, so ReadByte has a byte
// to return.
class LineErrorInCall : public ComPortFixture, public ::testing::WithParamInterface<LineErrorCall> {
  protected:
    LineErrorInCall() {
        port.SetActive(true);
        log.lines.clear();
        script().input = {0x80};
        script().line_errors = kLeFrame;
    }
};

// The first call reports the framing error once. The second call finds nothing left to report, and
// no port error arises.
TEST_P(LineErrorInCall, IsReportedFirstAndOnce) {
    GetParam().call(port);
    EXPECT_EQ(line_errors, std::vector<LineFaults>{LineErrorSet(leFrame)});
    GetParam().call(port);
    EXPECT_EQ(line_errors.size(), 1u);
    EXPECT_TRUE(errors.empty());
}

// Here the line-error handler closes the port, so the call then finds it closed: code 6 is raised,
// nothing is written, and the log shows the close followed by the call's not-open error.
TEST_P(LineErrorInCall, RefusesTheCallWhenTheHandlerClosedThePort) {
    close_on_line_error = true;
    EXPECT_THROW(GetParam().call(port), EAbort);
    EXPECT_EQ(line_errors.size(), 1u);
    EXPECT_EQ(errors, std::vector<int>{6});
    EXPECT_TRUE(script().written.empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "port close \\\\.\\COM5",
                         std::string("port_error ") + GetParam().name + ": port not open"}));
}

INSTANTIATE_TEST_SUITE_P(Calls, LineErrorInCall, ::testing::ValuesIn(kCallsReportingLineErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Each device bit maps to its own LineErrorSet. A mask with two bits arrives as one report holding
// both kinds.
TEST_F(ComPortFixture, LineErrorSetsTranslateEachKind) {
    const struct {
        std::uint32_t device;
        LineFaults reported;
    } kCases[] = {
        {kLeBreak, LineErrorSet(leBreak)},
        {kLeFrame, LineErrorSet(leFrame)},
        {kLeOverrun, LineErrorSet(leOverrun)},
        {kLeParity, LineErrorSet(leParity)},
        {kLeRxOverflow, LineErrorSet(leRxOverflow)},
        {kLeFrame | kLeParity, LineErrorSet(leFrame) | LineErrorSet(leParity)},
    };
    port.SetActive(true);
    for (const auto& c : kCases) {
        // Clears the previous case's report so that each case yields exactly one.
        line_errors.clear();
        script().line_errors = c.device;
        port.InputCount();
        EXPECT_EQ(line_errors, std::vector<LineFaults>{c.reported}) << c.device;
    }
}

// SetDTR and GetModemStatus leave a pending overrun unreported. The following InputCount reports
// it.
TEST_F(ComPortFixture, ModemLineCallsLeaveLineErrorsPending) {
    port.SetActive(true);
    script().line_errors = kLeOverrun;
    port.SetDTR();
    port.GetModemStatus();
    EXPECT_TRUE(line_errors.empty());
    port.InputCount();
    EXPECT_EQ(line_errors.size(), 1u);
}

}  // namespace
}  // namespace bw::test
