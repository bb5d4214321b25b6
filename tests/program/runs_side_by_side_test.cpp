// Two programming runs side by side in one process, each with its own port, board and view:
// the run holds no state of its own outside its value, so neither disturbs the other.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/board_profile.h"
#include "platform/application.h"
#include "platform/comport.h"
#include "platform/strands.h"
#include "platform/waiting.h"
#include "run/programming_run.h"
#include "sim/model/scenario.h"
#include "sim/sim_pc.h"
#include "sim_fixture.h"

namespace bw::testing {
namespace {

// A view that keeps what a run showed.
class KeptView : public RunView {
  public:
    void Begin() override {}
    void SetStage(const std::string& text) override { stages.push_back(text); }
    void ShowStageNow() override {}
    void SetProgress(int position) override { last_progress = position; }
    void SetLamp(Lamp, bool) override {}
    void ShowLampNow(Lamp) override {}
    void BetweenSteps() override {}
    void ComeToFront() override {}
    void Beep() override {}
    void ShowError(const std::string& text) override { messages.push_back(text); }
    void ShowInformation(const std::string& text) override { messages.push_back(text); }
    void Finish() override {}

    std::vector<std::string> stages;
    std::vector<std::string> messages;
    int last_progress = -1;
};

struct Lane {
    std::string port;
    SerialPort com{"ComPort"};
    KeptView view;
    Outcome outcome;
    double ended_ms = 0;
};

TEST(RunsSideBySide, TwoBoardsAreProgrammedAtOnceInOneProcess) {
    // COM5 is a healthy board; COM7's board refuses the ID codes.
    const json scenario = {
        {"ports", {{"COM1", "free"}, {"COM5", "board"}, {"COM7", "board"}}},
        {"boards", {{"COM7", {{"id", "neither"}}}}},
    };
    sim::SimPc pc(sim::ParseScenario(scenario, BW_SOURCE_DIR "/examples"), false);
    const Platform saved = Services();
    InstallPlatform(pc.Services());
    MessageLoop app;
    Application = &app;

    std::array<Lane, 2> lanes;
    lanes[0].port = "COM5";
    lanes[1].port = "COM7";
    {
        Strands runs;
        for (Lane& lane : lanes) {
            lane.com.SetDeviceName("\\\\.\\" + lane.port);
            lane.com.SetActive(true);
            ASSERT_TRUE(lane.com.Active()) << lane.port;
            runs.Start([&lane] {
                lane.outcome = ProgramBoard(RunRequest{.port = lane.com,
                                                       .port_name = lane.port,
                                                       .firmware_path = "C:\\Flash\\Firmware.mot",
                                                       .view = lane.view});
                lane.ended_ms = NowMs();
                lane.com.SetActive(false);
            });
        }
        while (runs.Busy()) app.HandleMessage();
        runs.JoinAll();
    }
    Application = nullptr;
    InstallPlatform(saved);

    EXPECT_TRUE(lanes[0].outcome.Succeeded());
    EXPECT_EQ(lanes[0].outcome.pages_confirmed, 136);
    EXPECT_EQ(lanes[0].view.messages,
              std::vector<std::string>{"Programmierung erfolgreich beendet!"});
    EXPECT_EQ(lanes[0].view.last_progress, 100);

    EXPECT_EQ(lanes[1].outcome.result, RunResult::kFailed);
    EXPECT_EQ(lanes[1].outcome.stage, RunStage::kLink);
    EXPECT_EQ(lanes[1].view.messages, std::vector<std::string>{"ID nicht abgestimmt!"});
    EXPECT_EQ(lanes[1].outcome.pages_confirmed, 0);

    // Side by side: the failing run ended seconds into the other's two minutes, and the whole
    // took no longer than one run alone (about 115 s of the board's time).
    EXPECT_LT(lanes[1].ended_ms, 10000);
    EXPECT_GT(lanes[0].ended_ms, 100000);
    EXPECT_LT(lanes[0].ended_ms, 120000);

    std::vector<std::string> programmed;
    for (const auto& b : pc.ports().Boards())
        if (b.board->Erased()) programmed.push_back(b.port);
    EXPECT_EQ(programmed, std::vector<std::string>{"COM5"});
}

}  // namespace
}  // namespace bw::testing
