// The line-state indicator: follows one input line of a port and colours a panel with it.

#include "comport.h"

namespace bw {

TComSignal::TComSignal(std::string name) : TComponent(std::move(name)) {}

TComSignal::~TComSignal() = default;  // the port's handlers drop this component by its token

void TComSignal::SetComPort(TComPort* port) {
    if (port == port_) return;
    hook_token_.reset();  // the handlers left on an earlier port only pass events on now
    port_ = port;
    if (port_) Hook(*port_);
}

void TComSignal::SetSignal(TComSignals s) {
    if (s == signal_) return;
    signal_ = s;
    hook_token_.reset();
    if (port_) Hook(*port_);
}

void TComSignal::Hook(TComPort& port) {
    hook_token_ = std::make_shared<TComSignal*>(this);
    std::weak_ptr<TComSignal*> token = hook_token_;
    auto update = [token] {
        if (auto self = token.lock()) (*self)->Update();
    };
    TNotifyEvent after_open = port.OnAfterOpen;
    port.OnAfterOpen = [after_open, update](TObject* sender) {
        if (after_open) after_open(sender);
        update();
    };
    TNotifyEvent after_close = port.OnAfterClose;
    port.OnAfterClose = [after_close, update](TObject* sender) {
        if (after_close) after_close(sender);
        update();
    };
    auto hook_line = [update](std::function<void(TObject*, bool)>& event) {
        auto earlier = event;
        event = [earlier, update](TObject* sender, bool on) {
            if (earlier) earlier(sender, on);
            update();
        };
    };
    if (signal_ == TComSignals::siDSR) hook_line(port.OnDSRChange);
    if (signal_ == TComSignals::siCTS) hook_line(port.OnCTSChange);
}

bool TComSignal::ReadLine() {
    TModemStatus status = 0;
    if (!port_ || !port_->PeekModemStatus(status)) return false;
    switch (signal_) {
        case TComSignals::siCTS:
            return (status & msCTS) != 0;
        case TComSignals::siDSR:
            return (status & msDSR) != 0;
        case TComSignals::siRing:
            return (status & msRing) != 0;
        case TComSignals::siRLSD:
            return (status & msRLSD) != 0;
    }
    return false;
}

void TComSignal::Update() {
    const bool value = ReadLine();
    if (value == value_) return;
    value_ = value;
    ShowValue();
    if (OnSignal) OnSignal(this);
}

void TComSignal::ShowValue() {
    if (auto* panel = dynamic_cast<TPanel*>(Control)) panel->SetColor(value_ ? ColorOn : ColorOff);
}

void TComSignal::Loaded() {
    ShowValue();
}

}  // namespace bw
