// Reading and writing through the serial-port component.

#include "comport.h"
#include "comport_codes.h"
#include "observer.h"

namespace bw {

namespace {
// How long a write waits beyond the wire time of the bytes ahead of it: a stalled line
// never hangs the program, the drain wait that follows reports it.
constexpr double kWriteSlackMs = 1000;
}  // namespace

void SerialPort::WriteByte(std::uint8_t b) {
    SerialDevice& device = DeviceAfterLineErrors("WriteByte");
    try {
        device.WaitWritten(kWriteSlackMs);  // an earlier write first; still pending: queue behind
        device.Write(&b, 1);
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
    Observers::Notify([&](EventObserver& o) { o.OnTx(device_name_, &b, 1); });
}

void SerialPort::Write(const std::uint8_t* buffer, int count, bool WaitOnCompletion) {
    SerialDevice& device = DeviceAfterLineErrors("Write");
    if (count < 0 || (count > 0 && buffer == nullptr)) {
        Fail(comport_codes::kInvalidParameter, "Write: invalid buffer");
    }
    const auto size = static_cast<std::size_t>(count);
    try {
        device.Write(buffer, size);
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
    Observers::Notify([&](EventObserver& o) { o.OnTx(device_name_, buffer, size); });
    if (!WaitOnCompletion) return;
    try {
        device.WaitWritten(kWriteSlackMs);  // false: still pending, left to the drain wait
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
}

bool SerialPort::WritePending() {
    // A closed port has nothing pending; only a failing device is reported.
    if (!device_) return false;
    try {
        return device_->OutputPending();
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
}

int SerialPort::InputCount() {
    SerialDevice& device = DeviceAfterLineErrors("InputCount");
    try {
        return static_cast<int>(device.InputCount());
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
}

std::uint8_t SerialPort::ReadByte() {
    SerialDevice& device = DeviceAfterLineErrors("ReadByte");
    try {
        return device.ReadByte();
    } catch (const DeviceError& e) {
        FailDevice(e);
    }
}

void SerialPort::PurgeInput() {
    if (!device_) return;
    try {
        device_->PurgeInput();
    } catch (const DeviceError&) {
        // Emptying the input of a failed device does nothing; the next call reports it.
    }
}

}  // namespace bw
