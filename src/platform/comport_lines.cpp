// The modem lines of the serial-port component.

#include "comport.h"
#include "observer.h"

namespace bw {

void SerialPort::ChangeModemLine(const char* operation, ModemLine line, bool on) {
    SerialDevice& device = OpenDevice(operation);
    try {
        device.SetModemLine(line, on);
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
    const char* name = line == ModemLine::DTR ? "DTR" : "RTS";
    Observers::Notify([&](EventObserver& o) { o.OnLine(device_name_, name, on); });
}

void SerialPort::SetDTR() {
    ChangeModemLine("SetDTR", ModemLine::DTR, true);
}
void SerialPort::ClearDTR() {
    ChangeModemLine("ClearDTR", ModemLine::DTR, false);
}
void SerialPort::SetRTS() {
    ChangeModemLine("SetRTS", ModemLine::RTS, true);
}
void SerialPort::ClearRTS() {
    ChangeModemLine("ClearRTS", ModemLine::RTS, false);
}

// The device's line bits are laid out as the status set: CTS, DSR, RING, RLSD.
static_assert(kCts == msCTS && kDsr == msDSR && kRing == msRing && kRlsd == msRLSD);

ModemStatusBits SerialPort::GetModemStatus() {
    SerialDevice& device = OpenDevice("GetModemStatus");
    try {
        return device.ModemStatus();
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
}

bool SerialPort::PeekModemStatus(ModemStatusBits& status) {
    if (!device_) return false;
    try {
        status = device_->ModemStatus();
        return true;
    } catch (const DeviceError&) {
        return false;  // the program's next call or the line watch reports the failure
    }
}

bool SerialPort::SetLowLatency(bool on) {
    return device_ && device_->SetLowLatency(on);
}

}  // namespace bw
