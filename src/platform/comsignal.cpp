// The line-state indicator: follows one input line of a port and colours a panel with it.

#include "comport.h"

namespace bw {

// Follows one modem line of a SerialPort and shows it on a panel. Hook wraps the port's open,
// close and chosen line-change handlers so that each first runs the handler it replaced and then
// calls Update. Update reads the line through PeekModemStatus and, only when the value changes,
// recolours the Lamp panel and raises OnSignal. The lamp owns a shared token that each wrapper
// holds weakly, so resetting the token or destroying the lamp turns the wrappers left on the port
// into plain pass-throughs.
EchoLamp::EchoLamp(std::string name) : Component(std::move(name)) {}

EchoLamp::~EchoLamp() = default;  // the port's handlers drop this component by its token

void EchoLamp::SetComPort(SerialPort* port) {
    if (port == port_) return;
    hook_token_.reset();  // the handlers left on an earlier port only pass events on now
    port_ = port;
    if (port_) Hook(*port_);
}

void EchoLamp::SetSignal(EchoLine s) {
    if (s == signal_) return;
    signal_ = s;
    hook_token_.reset();
    if (port_) Hook(*port_);
}

void EchoLamp::Hook(SerialPort& port) {
    hook_token_ = std::make_shared<EchoLamp*>(this);
    std::weak_ptr<EchoLamp*> token = hook_token_;
    auto update = [token] {
        if (auto self = token.lock()) (*self)->Update();
    };
    NotifyEvent after_open = port.OnAfterOpen;
    // Each hook stacks one more layer on the port's handler; layers from expired tokens still call
    // through to what they wrapped, so earlier handlers keep working.
    port.OnAfterOpen = [after_open, update](EventSource* sender) {
        if (after_open) after_open(sender);
        update();
    };
    NotifyEvent after_close = port.OnAfterClose;
    port.OnAfterClose = [after_close, update](EventSource* sender) {
        if (after_close) after_close(sender);
        update();
    };
    auto hook_line = [update](std::function<void(EventSource*, bool)>& event) {
        auto earlier = event;
        event = [earlier, update](EventSource* sender, bool on) {
            if (earlier) earlier(sender, on);
            update();
        };
    };
    // Only DSR and CTS have change handlers to wrap; a lamp on Ring or RLSD updates only when the
    // port opens or closes.
    if (signal_ == EchoLine::siDSR) hook_line(port.OnDSRChange);
    if (signal_ == EchoLine::siCTS) hook_line(port.OnCTSChange);
}

bool EchoLamp::ReadLine() {
    ModemStatusBits status = 0;
    // A closed port, or a device that fails to report, reads as an off line.
    if (!port_ || !port_->PeekModemStatus(status)) return false;
    switch (signal_) {
        case EchoLine::siCTS:
            return (status & msCTS) != 0;
        case EchoLine::siDSR:
            return (status & msDSR) != 0;
        case EchoLine::siRing:
            return (status & msRing) != 0;
        case EchoLine::siRLSD:
            return (status & msRLSD) != 0;
    }
    return false;
}

void EchoLamp::Update() {
    const bool value = ReadLine();
    if (value == value_) return;
    value_ = value;
    ShowValue();
    if (OnSignal) OnSignal(this);
}

void EchoLamp::ShowValue() {
    // When Lamp is not a Panel, nothing is painted, but Update still raises OnSignal.
    if (auto* panel = dynamic_cast<Panel*>(Lamp)) panel->SetColor(value_ ? ColorOn : ColorOff);
}

// Paints the current value without raising OnSignal.
void EchoLamp::Loaded() {
    ShowValue();
}

}  // namespace bw
