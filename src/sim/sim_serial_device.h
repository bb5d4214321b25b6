#pragma once
// The PC's serial devices: what stands behind each port name of the scenario (the board's
// converter, a port with nothing attached, one held by another program, a broken one), the
// test opening and the serial component's opening of them.

#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/os_services.h"
#include "platform/serial_device.h"
#include "sim/scenario.h"
#include "sim/sim_wire.h"

namespace bw::sim {

class Board;

class SimPorts : public SerialDevices, public PortProbe {
  public:
    SimPorts(Timeline& timeline, const Scenario& scenario, Board& board);
    // Lines the program still holds are cut off from the board and the timeline, which go
    // with this PC.
    ~SimPorts() override;
    SimPorts(const SimPorts&) = delete;
    SimPorts& operator=(const SimPorts&) = delete;

    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override;
    bool CanOpen(const std::string& path) override;

    const ConverterState& Converter() const { return converter_; }

  private:
    const PortEntry* Find(const std::string& path) const;

    Timeline& timeline_;
    std::vector<PortEntry> ports_;
    std::vector<Fault> faults_;
    Board& board_;
    ConverterState converter_;
    // Ports held by this program (lower-case name -> its line).
    std::shared_ptr<std::map<std::string, SimLine*>> open_;
};

}  // namespace bw::sim
