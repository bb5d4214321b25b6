#include "sim/sim_serial_device.h"

#include <cctype>

namespace bw::sim {
namespace {

constexpr int kNotFound = 2;         // no such device
constexpr int kAccessDenied = 5;     // another program (or this one) holds it
constexpr int kGeneralFailure = 31;  // the device does not work

// "\\.\COM5" -> "com5": device names ignore letter case, as on Windows.
std::string PortKey(const std::string& path) {
    std::string name = path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

SimPorts::SimPorts(Timeline& timeline, const Scenario& scenario, Board& board)
    : timeline_(timeline),
      ports_(scenario.ports),
      faults_(scenario.board.faults),
      board_(board),
      converter_(scenario.board.faults.size()),
      open_(std::make_shared<std::map<std::string, SimLine*>>()) {}

SimPorts::~SimPorts() {
    std::map<std::string, SimLine*> held;
    held.swap(*open_);  // closing a line takes it off the list
    for (auto& [name, line] : held) line->Detach();
}

const PortEntry* SimPorts::Find(const std::string& path) const {
    std::string key = PortKey(path);
    for (const PortEntry& p : ports_)
        if (PortKey(p.name) == key) return &p;
    return nullptr;
}

bool SimPorts::CanOpen(const std::string& path) {
    const PortEntry* port = Find(path);
    if (!port || open_->count(PortKey(path))) return false;
    switch (port->kind) {
        case PortKind::Board:
            return !converter_.unplugged;
        case PortKind::Free:
        case PortKind::Broken:
            return true;
        case PortKind::Held:
            return false;
    }
    return false;
}

std::unique_ptr<SerialDevice> SimPorts::Open(const std::string& path,
                                             const SerialSettings& settings) {
    const PortEntry* port = Find(path);
    std::string key = PortKey(path);
    if (!port || (port->kind == PortKind::Board && converter_.unplugged))
        throw DeviceError(kNotFound, "no such device: " + path);
    if (port->kind == PortKind::Held || open_->count(key))
        throw DeviceError(kAccessDenied, "the device is held by another program: " + path);
    if (port->kind == PortKind::Broken)
        throw DeviceError(kGeneralFailure, "the device does not work: " + path);
    std::weak_ptr<std::map<std::string, SimLine*>> open = open_;
    auto on_close = [open, key] {
        if (auto held = open.lock()) held->erase(key);
    };
    bool board = port->kind == PortKind::Board;
    auto line = std::make_unique<SimLine>(timeline_, settings, board ? &board_ : nullptr,
                                          board ? &converter_ : nullptr,
                                          board ? faults_ : std::vector<Fault>{}, on_close);
    (*open_)[key] = line.get();
    return line;
}

}  // namespace bw::sim
