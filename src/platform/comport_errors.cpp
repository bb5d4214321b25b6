// How the serial-port component refuses calls and reports failures and line errors.

#include "comport.h"
#include "comport_codes.h"
#include "observer.h"

namespace bw {

[[noreturn]] void SerialPort::Fail(int code, const std::string& text) {
    Observers::Notify([&](EventObserver& o) { o.OnPortError(device_name_, text); });
    SerialPortError error(code, text);
    PortErrorAction action = PortErrorAction::caFail;
    if (OnError) OnError(this, error, action);
    if (action == PortErrorAction::caAbort) throw EAbort();
    throw error;
}

[[noreturn]] void SerialPort::FailDevice(const DeviceError& e) {
    // Met by a call of the program first: the line watch must not report it a second time.
    failure_reported_ = true;
    Fail(e.code, e.what());
}

SerialDevice& SerialPort::OpenDevice(const char* operation) {
    if (!device_) Fail(comport_codes::kNotOpen, std::string(operation) + ": port not open");
    return *device_;
}

void SerialPort::ReportLineErrors() {
    std::uint32_t bits = 0;
    try {
        bits = device_->TakeLineErrors();
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
    if (bits != 0 && OnLineError) OnLineError(this, comport_codes::ToLineErrors(bits));
}

SerialDevice& SerialPort::DeviceAfterLineErrors(const char* operation) {
    OpenDevice(operation);
    ReportLineErrors();
    // The line-error handler may have closed the port; the call is then refused.
    return OpenDevice(operation);
}

}  // namespace bw
