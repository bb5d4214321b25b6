#pragma once
// The PC's serial devices: what stands behind each port name of the scenario (a converter with
// its board, a port with nothing attached, one held by another program, a broken one), the
// test opening and the serial component's opening of them, and converters plugged in and
// taken away while the program runs.

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/os_services.h"
#include "platform/serial_device.h"
#include "sim/model/scenario.h"
#include "sim/sim_wire.h"

namespace bw::sim {

class Board;

class SimPorts : public SerialDevices, public PortProbe {
  public:
    // `board` stands behind the first "board" port of the scenario (or, without one, the first
    // port a plug names); every other board port gets a board of its own, made from its
    // "boards" entry or "board".
    SimPorts(Timeline& timeline, const Scenario& scenario, Board& board);
    // Lines the program still holds are cut off from the boards and the timeline, which go
    // with this PC.
    ~SimPorts() override;
    SimPorts(const SimPorts&) = delete;
    SimPorts& operator=(const SimPorts&) = delete;

    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override;
    bool CanOpen(const std::string& path) override;

    // The converter of the first board port, as it is now.
    const ConverterState& Converter() const;

    // A converter with its board is plugged in at `port` (one with no device behind it).
    void Plug(const std::string& port);
    // The converter at `port` is taken away: a line open on it fails as at an unplug fault.
    void Unplug(const std::string& port);

    // Every board port so far, in the order of "ports", then of the first plug of each.
    struct BoardPort {
        std::string port;  // as the scenario first spells it
        Board* board;
    };
    std::vector<BoardPort> Boards() const;

  private:
    struct Slot;
    struct OpenLine;
    Slot* Find(const std::string& path);
    Slot& AddBoardSlot(const std::string& port, bool present);
    ConverterState& NewConverter(Slot& slot);

    Timeline& timeline_;
    std::vector<PortBoard> boards_config_;
    BoardConfig default_board_;
    Board& first_board_;
    std::string first_board_port_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::unique_ptr<Board>> own_boards_;
    // Every converter ever plugged in: a line keeps pointing at the one it was opened on.
    std::vector<std::unique_ptr<ConverterState>> converters_;
    ConverterState no_converter_;
    // The lines open now (closing one takes it off the list).
    std::shared_ptr<std::vector<OpenLine>> open_;
};

// The board port whose board the log's "board" and --flash-out show: the first "board" port of
// "ports", else the first port a plug names; "" when there is neither.
std::string FirstBoardPort(const Scenario& s);

}  // namespace bw::sim
