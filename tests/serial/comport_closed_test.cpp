// Calls on a closed port, and how the component reports its failures.

#include <functional>

#include "comport_fixture.h"

namespace bw::test {
namespace {

// The name is used both in the test names and in the expected log line.
struct PortCall {
    const char* name;
    std::function<void(SerialPort&)> call;
};

// Test names show the call, not the bytes of the case.
void PrintTo(const PortCall& c, std::ostream* os) {
    *os << c.name;
}

// Only the count of 3 matters here, because the port is closed.
const std::uint8_t kFrame[3] = {0x41, 0x80, 0x00};

// Purging, WritePending and closing are left out: on a closed port they do nothing, as a later
// test shows.
const PortCall kCallsNeedingAnOpenPort[] = {
    {"WriteByte", [](SerialPort& p) { p.WriteByte(0x70); }},
    {"Write", [](SerialPort& p) { p.Write(kFrame, 3, true); }},
    {"InputCount", [](SerialPort& p) { p.InputCount(); }},
    {"ReadByte", [](SerialPort& p) { p.ReadByte(); }},
    {"SetDTR", [](SerialPort& p) { p.SetDTR(); }},
    {"ClearDTR", [](SerialPort& p) { p.ClearDTR(); }},
    {"SetRTS", [](SerialPort& p) { p.SetRTS(); }},
    {"ClearRTS", [](SerialPort& p) { p.ClearRTS(); }},
    {"GetModemStatus", [](SerialPort& p) { p.GetModemStatus(); }},
};

class ClosedPortCall : public ComPortFixture, public ::testing::WithParamInterface<PortCall> {};

// The handler is offered caFail and answers with the fixture's caAbort, so the call throws EAbort.
// Exactly one error is seen, and the port-error line naming the call is the only line logged.
TEST_P(ClosedPortCall, IsReportedAndEndsInTheSilentAbort) {
    EXPECT_THROW(GetParam().call(port), EAbort);
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0], PortErrorAction::caFail);
    ASSERT_EQ(Log().size(), 1u);  // no tx, no line event
    EXPECT_EQ(Log()[0], std::string("port_error ") + GetParam().name + ": port not open");
}

// When the handler leaves the action at caFail, the component's own error escapes, carrying code 6
// for a port that is not open.
TEST_P(ClosedPortCall, RaisesTheComponentErrorWhenTheHandlerKeepsFail) {
    error_action = PortErrorAction::caFail;
    try {
        GetParam().call(port);
        FAIL() << "no exception";
    } catch (const SerialPortError& e) {
        EXPECT_EQ(e.WinCode, 6);
    }
}

// With no handler set, the error is raised directly.
TEST_P(ClosedPortCall, RaisesTheComponentErrorWithoutAHandler) {
    port.OnError = nullptr;
    EXPECT_THROW(GetParam().call(port), SerialPortError);
}

INSTANTIATE_TEST_SUITE_P(Calls, ClosedPortCall, ::testing::ValuesIn(kCallsNeedingAnOpenPort),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComPortFixture, PurgeWritePendingAndClosingDoNothingOnAClosedPort) {
    port.PurgeInput();
    EXPECT_FALSE(port.WritePending());
    port.SetActive(false);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Log().empty());
}

TEST_F(ComPortFixture, ListingThePortsNeedsNoOpenPort) {
    SerialPortNames();
    EXPECT_TRUE(errors.empty());
}

// Renaming an open port goes through the handler, throws, and keeps the old name.
TEST_F(ComPortFixture, DeviceNameIsRefusedWhileOpen) {
    port.SetActive(true);
    EXPECT_THROW(port.SetDeviceName("\\\\.\\COM7"), EAbort);
    EXPECT_EQ(port.DeviceName(), "\\\\.\\COM5");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Log().back(), "port_error DeviceName: cannot change while the port is open");
}

// Setting the name the port already has counts as no change, so an open port accepts it without
// error.
TEST_F(ComPortFixture, TheSameDeviceNameIsNoChange) {
    port.SetActive(true);
    port.SetDeviceName("\\\\.\\COM5");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ComPortFixture, DeviceNameChangesWhileClosed) {
    port.SetDeviceName("\\\\.\\COM12");
    port.SetActive(true);
    EXPECT_EQ(devices.opened, std::vector<std::string>{"\\\\.\\COM12"});
}

// A failed opening reports code 5 and leaves the port closed. The next call then adds code 6.
TEST_F(ComPortFixture, AClosedPortRefusesTheNextCallAfterAFailedOpening) {
    devices.open_error = DeviceError(5, "Zugriff verweigert");
    EXPECT_THROW(port.SetActive(true), EAbort);
    EXPECT_THROW(port.InputCount(), EAbort);
    EXPECT_EQ(errors, (std::vector<int>{5, 6}));
}

}  // namespace
}  // namespace bw::test
