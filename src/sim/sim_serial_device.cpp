#include "sim/sim_serial_device.h"

#include <algorithm>
#include <cctype>

#include "sim/model/sim_board.h"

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

struct SimPorts::Slot {
    std::string name;
    PortKind kind = PortKind::Free;
    bool present = true;  // the device is there (a converter that was plugged in)
    Board* board = nullptr;
    std::vector<Fault> faults;
    ConverterState* converter = nullptr;  // the converter now behind a board port
};

struct SimPorts::OpenLine {
    std::string key;
    SimLine* line;
    ConverterState* converter;  // null for a port with no converter
};

std::string FirstBoardPort(const Scenario& s) {
    for (const PortEntry& p : s.ports)
        if (p.kind == PortKind::Board) return p.name;
    const OperatorAction* first = nullptr;
    for (const OperatorAction& a : s.operator_actions)
        if (a.what == OperatorDo::Plug && (!first || a.at < first->at)) first = &a;
    return first ? first->port : "";
}

SimPorts::SimPorts(Timeline& timeline, const Scenario& scenario, Board& board)
    : timeline_(timeline),
      boards_config_(scenario.boards),
      default_board_(scenario.board),
      first_board_(board),
      first_board_port_(PortKey(FirstBoardPort(scenario))),
      open_(std::make_shared<std::vector<OpenLine>>()) {
    for (const PortEntry& p : scenario.ports) {
        if (p.kind == PortKind::Board) {
            AddBoardSlot(p.name, true);
        } else {
            auto slot = std::make_unique<Slot>();
            slot->name = p.name;
            slot->kind = p.kind;
            slots_.push_back(std::move(slot));
        }
    }
}

SimPorts::~SimPorts() {
    std::vector<OpenLine> held;
    held.swap(*open_);  // closing a line takes it off the list
    for (OpenLine& o : held) o.line->Detach();
}

SimPorts::Slot* SimPorts::Find(const std::string& path) {
    const std::string key = PortKey(path);
    for (auto& slot : slots_)
        if (PortKey(slot->name) == key) return slot.get();
    return nullptr;
}

SimPorts::Slot& SimPorts::AddBoardSlot(const std::string& port, bool present) {
    auto slot = std::make_unique<Slot>();
    slot->name = port;
    slot->kind = PortKind::Board;
    slot->present = present;
    const BoardConfig& config = BoardFor(boards_config_, default_board_, port);
    slot->faults = config.faults;
    if (PortKey(port) == first_board_port_) {
        slot->board = &first_board_;
    } else {
        own_boards_.push_back(std::make_unique<Board>(config));
        slot->board = own_boards_.back().get();
    }
    NewConverter(*slot);
    slots_.push_back(std::move(slot));
    return *slots_.back();
}

// A converter plugged in afresh: there, and draining. The faults that struck its predecessor
// at this port do not strike again (each strikes once).
ConverterState& SimPorts::NewConverter(Slot& slot) {
    auto converter = std::make_unique<ConverterState>(slot.faults.size());
    if (slot.converter) converter->fired = slot.converter->fired;
    slot.converter = converter.get();
    converters_.push_back(std::move(converter));
    return *slot.converter;
}

const ConverterState& SimPorts::Converter() const {
    for (const auto& slot : slots_)
        if (slot->kind == PortKind::Board && PortKey(slot->name) == first_board_port_)
            return *slot->converter;
    return no_converter_;
}

bool SimPorts::CanOpen(const std::string& path) {
    const Slot* port = Find(path);
    if (!port || !port->present) return false;
    const std::string key = PortKey(path);
    for (const OpenLine& o : *open_)
        if (o.key == key && o.converter == port->converter) return false;
    switch (port->kind) {
        case PortKind::Board:
            return !port->converter->unplugged;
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
    Slot* port = Find(path);
    const std::string key = PortKey(path);
    const bool board = port && port->kind == PortKind::Board;
    if (!port || !port->present || (board && port->converter->unplugged))
        throw DeviceError(kNotFound, "no such device: " + path);
    // A line still open on a converter that has been taken away holds nothing of its successor.
    const bool held_here = std::any_of(open_->begin(), open_->end(), [&](const OpenLine& o) {
        return o.key == key && o.converter == port->converter;
    });
    if (port->kind == PortKind::Held || held_here)
        throw DeviceError(kAccessDenied, "the device is held by another program: " + path);
    if (port->kind == PortKind::Broken)
        throw DeviceError(kGeneralFailure, "the device does not work: " + path);
    std::weak_ptr<std::vector<OpenLine>> open = open_;
    auto self = std::make_shared<SimLine*>(nullptr);
    auto on_close = [open, self] {
        if (auto held = open.lock())
            std::erase_if(*held, [&](const OpenLine& o) { return o.line == *self; });
    };
    auto line = std::make_unique<SimLine>(timeline_, settings, board ? port->board : nullptr,
                                          board ? port->converter : nullptr,
                                          board ? port->faults : std::vector<Fault>{}, on_close);
    *self = line.get();
    open_->push_back(OpenLine{key, line.get(), board ? port->converter : nullptr});
    return line;
}

void SimPorts::Plug(const std::string& port) {
    Slot* slot = Find(port);
    if (!slot) {
        AddBoardSlot(port, true);
        return;
    }
    if (slot->present || slot->kind != PortKind::Board) return;  // the scenario refuses these
    slot->present = true;
    NewConverter(*slot);
}

void SimPorts::Unplug(const std::string& port) {
    Slot* slot = Find(port);
    if (!slot || !slot->present || slot->kind != PortKind::Board) return;
    slot->present = false;
    ConverterState* converter = slot->converter;
    if (converter->unplugged) return;  // an unplug fault took it away already
    std::vector<SimLine*> lines;
    for (const OpenLine& o : *open_)
        if (o.converter == converter) lines.push_back(o.line);
    converter->unplugged = true;
    // Each line meets the loss as at an unplug fault: its watch reports it, or its next call.
    for (SimLine* line : lines) line->Vanish();
}

std::vector<SimPorts::BoardPort> SimPorts::Boards() const {
    std::vector<BoardPort> out;
    for (const auto& slot : slots_)
        if (slot->kind == PortKind::Board) out.push_back(BoardPort{slot->name, slot->board});
    return out;
}

}  // namespace bw::sim
