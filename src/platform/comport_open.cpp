// Opening and closing the serial-port component's device, and its device name.

#include "application.h"
#include "comport.h"
#include "comport_codes.h"
#include "observer.h"
#include "platform.h"

namespace bw {

SerialPort::SerialPort(std::string name) : Component(std::move(name)) {}

SerialPort::~SerialPort() {
    // No events at destruction: the handlers' owners may already be gone.
    if (!device_) return;
    alive_.reset();
    device_->StopWatch();
    device_->Close();
    device_.reset();
    if (PriorityClass == PortPriority::pcRealTime) Services().process->RestorePriority();
}

void SerialPort::SetActive(bool on) {
    if (on == Active()) return;
    if (on) {
        Open();
    } else {
        Close();
    }
}

void SerialPort::SetDeviceName(const std::string& name) {
    if (name == device_name_) return;
    if (device_) Fail(comport_codes::kBusy, "DeviceName: cannot change while the port is open");
    device_name_ = name;
}

void SerialPort::Open() {
    SerialSettings settings;
    settings.baud = BaudRate;
    settings.data_bits = DataBits;
    settings.stop_bits = StopBits;
    settings.parity = Parity;
    settings.input_queue = static_cast<std::size_t>(InputBufferSize);
    settings.output_queue = static_cast<std::size_t>(OutputBufferSize);
    closed_device_.reset();
    try {
        device_ = Services().serial->Open(device_name_, settings);
    } catch (const DeviceError& e) {
        Observers::Notify(
            [&](EventObserver& o) { o.OnPort(PortAction::OpenFailed, device_name_); });
        Fail(e.code, e.what());
    }
    failure_reported_ = false;
    alive_ = std::make_shared<bool>(true);
    Observers::Notify([&](EventObserver& o) { o.OnPort(PortAction::Open, device_name_); });
    StartWatch();
    if (PriorityClass == PortPriority::pcRealTime) Services().process->RaisePriority();
    if (OnAfterOpen) OnAfterOpen(this);
}

void SerialPort::Close() {
    // Events of the closed device that are still queued for the GUI thread are dropped.
    alive_.reset();
    std::unique_ptr<SerialDevice> device = std::move(device_);
    device->StopWatch();
    device->Close();
    // A port closed by its watch on the GUI thread may be in a call of a run's own thread at
    // this moment: the device object outlives that call (it fails as a closed device does) and
    // goes at the next opening or with the port.
    closed_device_ = std::move(device);
    if (PriorityClass == PortPriority::pcRealTime) Services().process->RestorePriority();
    Observers::Notify([&](EventObserver& o) { o.OnPort(PortAction::Close, device_name_); });
    if (OnAfterClose) OnAfterClose(this);
}

double SerialPort::ByteTimeMs() const {
    const int bits = 1 + DataBits + (Parity ? 1 : 0) + StopBits;
    return 1000.0 * bits / BaudRate;
}

}  // namespace bw
