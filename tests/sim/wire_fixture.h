#pragma once
// A simulated line on a virtual clock, with the board behind it and a recording line watch.

#include <memory>
#include <vector>

#include "booted_board.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "sim/model/sim_board.h"
#include "sim/sim_wire.h"

namespace bw::sim {

constexpr double kByte = 10.0 / 9.6;  // ms per byte at 9600 baud, 8N1

class WireTest : public ::testing::Test {
  protected:
    // Opens the line to a board with `config` (or to nothing, for a free port), in its boot
    // mode.
    SimLine& Open(const BoardConfig& config = {}, bool attached = true) {
        board = std::make_unique<Board>(Booted(config));
        if (!converter) converter = std::make_unique<ConverterState>(config.faults.size());
        line = std::make_unique<SimLine>(
            timeline, SerialSettings{}, attached ? board.get() : nullptr,
            attached ? converter.get() : nullptr, config.faults, [this] { ++closes; });
        line->StartWatch([this](const WatchEvent& e) { watched.push_back({Now(), e}); });
        return *line;
    }
    // Opens it again on the same board and converter.
    SimLine& Reopen(const BoardConfig& config) {
        line->Close();
        line = std::make_unique<SimLine>(timeline, SerialSettings{}, board.get(), converter.get(),
                                         config.faults, [this] { ++closes; });
        line->StartWatch([this](const WatchEvent& e) { watched.push_back({Now(), e}); });
        return *line;
    }
    double Now() const { return clock->Now(); }
    void Write(const Bytes& b) { line->Write(b.data(), b.size()); }
    void RunTo(double t) { timeline.RunUntil(t); }

    struct Watched {
        double t;
        WatchEvent e;
    };
    std::unique_ptr<Clock> clock = MakeVirtualClock();
    Timeline timeline{*clock};
    std::unique_ptr<Board> board;
    std::unique_ptr<ConverterState> converter;
    std::unique_ptr<SimLine> line;
    std::vector<Watched> watched;
    int closes = 0;
};

}  // namespace bw::sim
