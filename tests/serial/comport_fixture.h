#pragma once
// A port on a scripted device, on the fake platform, with handlers that answer as the
// program's do: the error handler asks for the silent abort; the line-error handler may
// close the port.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/comport.h"
#include "scripted_serial_device.h"
#include "support/fake_platform.h"

namespace bw::test {

class ComPortFixture : public ::testing::Test {
  protected:
    ComPortFixture() {
        Platform p = platform.Wiring();
        p.serial = &devices;
        InstallPlatform(p);
        port.SetDeviceName("\\\\.\\COM5");
        port.OnError = [this](SerialPort*, SerialPortError& e, PortErrorAction& action) {
            errors.push_back(e.WinCode);
            incoming.push_back(action);
            action = error_action;
        };
        port.OnLineError = [this](EventSource*, LineFaults set) {
            line_errors.push_back(set);
            if (close_on_line_error) port.SetActive(false);
        };
    }

    DeviceScript& script() { return *devices.script; }
    double Now() const { return platform.clock->Now(); }
    // Events the observers saw, without the panels (the indicators have tests of their own).
    std::vector<std::string> Log() const { return log.lines; }

    fake::FakePlatform platform;
    MessageLoop app;
    ScriptedDevices devices;
    fake::RecordingObserver log;
    SerialPort port{"ComPort"};

    PortErrorAction error_action = PortErrorAction::caAbort;
    bool close_on_line_error = false;
    std::vector<int> errors;
    std::vector<PortErrorAction> incoming;
    std::vector<LineFaults> line_errors;
};

}  // namespace bw::test
