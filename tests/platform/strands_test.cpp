#include "platform/strands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/waiting.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

// One step of a participant: the clock's reading and who made it.
struct Step {
    double at;
    std::string who;
    bool operator==(const Step& o) const { return at == o.at && who == o.who; }
};

std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << "(" << s.at << ", " << s.who << ")";
}

class StrandsTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    MessageLoop app;
    std::vector<Step> steps;

    double Now() const { return platform.clock->Now(); }
    void Record(const std::string& who) { steps.push_back({Now(), who}); }
    // A task that records a step, then sleeps each of `sleeps` in turn, recording after each.
    std::function<void()> Sleeper(std::string who, std::vector<std::uint32_t> sleeps) {
        return [this, who, sleeps] {
            Record(who);
            for (std::uint32_t ms : sleeps) {
                WaitMs(ms);
                Record(who);
            }
        };
    }
};

struct Interleaving {
    const char* name;
    std::vector<std::vector<std::uint32_t>> sleeps;  // task "A", "B", "C" ...
    std::vector<Step> expected;
};

// At equal moments the participant that began its wait first goes on first.
const Interleaving kInterleavings[] = {
    {"two",
     {{10, 10, 10}, {15, 15}},
     {{0, "A"}, {0, "B"}, {10, "A"}, {15, "B"}, {20, "A"}, {30, "B"}, {30, "A"}}},
    {"three",
     {{10, 10, 10}, {15, 15}, {7, 0, 7, 16}},
     {{0, "A"},
      {0, "B"},
      {0, "C"},
      {7, "C"},
      {7, "C"},
      {10, "A"},
      {14, "C"},
      {15, "B"},
      {20, "A"},
      {30, "C"},
      {30, "B"},
      {30, "A"}}},
    {"one task", {{5, 5}}, {{0, "A"}, {5, "A"}, {10, "A"}}},
};

TEST_F(StrandsTest, TasksInterleaveByTheirWakeUpTimes) {
    for (const Interleaving& c : kInterleavings) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 2; ++run) {  // twice: the same order both times
            steps.clear();
            const double origin = Now();
            {
                Strands strands;
                std::string who = "A";
                for (const auto& sleeps : c.sleeps) {
                    strands.Start(Sleeper(who, sleeps));
                    ++who[0];
                }
                strands.JoinAll();
            }
            for (Step& s : steps) s.at -= origin;
            EXPECT_EQ(steps, c.expected);
        }
    }
}

TEST_F(StrandsTest, TimelineCallbacksRunAtTheirTimesBetweenSteps) {
    platform.timeline.ScheduleAt(5, [&] { Record("cb"); });
    platform.timeline.ScheduleAt(10, [&] { Record("cb"); });  // before the tasks due then
    platform.timeline.ScheduleAt(25, [&] { Record("cb"); });  // after the tasks have ended
    {
        Strands strands;
        strands.Start(Sleeper("A", {10, 10}));
        strands.Start(Sleeper("B", {10}));
        strands.JoinAll();
    }
    EXPECT_EQ(steps,
              (std::vector<Step>{
                  {0, "A"}, {0, "B"}, {5, "cb"}, {10, "cb"}, {10, "A"}, {10, "B"}, {20, "A"}}));
    // Without tasks the waits are the timeline's own again.
    WaitMs(10);
    EXPECT_EQ(steps.back(), (Step{25, "cb"}));
    EXPECT_EQ(Now(), 30);
}

TEST_F(StrandsTest, TaskAddedLaterStartsAtItsMoment) {
    Strands strands;
    strands.Start([&] {
        Record("A");
        WaitMs(10);
        strands.Start(Sleeper("C", {1}));  // added by a task
        WaitMs(10);
        Record("A");
    });
    // Added by a timeline callback (a converter plugged in), run inside some task's wait.
    platform.timeline.ScheduleAt(12, [&] { strands.Start(Sleeper("D", {})); });
    strands.Start(Sleeper("B", {25}));
    strands.JoinAll();
    EXPECT_EQ(steps,
              (std::vector<Step>{
                  {0, "A"}, {0, "B"}, {10, "C"}, {11, "C"}, {12, "D"}, {20, "A"}, {25, "B"}}));
    // Added by a callback while the owner waits alone, on the timeline's own wait.
    steps.clear();
    platform.timeline.ScheduleAt(30, [&] { strands.Start(Sleeper("E", {2})); });
    WaitMs(10);
    Record("owner");
    strands.JoinAll();
    EXPECT_EQ(steps, (std::vector<Step>{{30, "E"}, {32, "E"}, {35, "owner"}}));
}

TEST_F(StrandsTest, FailureOfOneTaskReachesItsJoinAndLeavesTheOthersRunning) {
    Strands strands;
    Strands::Task a = strands.Start([&] {
        WaitMs(10);
        throw std::runtime_error("A failed");
    });
    Strands::Task b = strands.Start(Sleeper("B", {10, 10, 10}));
    EXPECT_THROW(
        {
            try {
                strands.JoinAll();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "A failed");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(steps.back(), (Step{30, "B"}));
    EXPECT_NO_THROW(strands.Join(a));  // reported once
    EXPECT_NO_THROW(strands.Join(b));
    EXPECT_FALSE(strands.Busy());
}

TEST_F(StrandsTest, HaltWakesEveryWaitingTask) {
    platform.timeline.ScheduleAt(50, [&] { app.Halt(HaltReason::SimulationEnd); });
    Strands strands;
    auto halted_at = [&](std::string who, std::uint32_t ms) {
        return [this, who, ms] {
            try {
                WaitMs(ms);
            } catch (const ProcessHalt&) {
                Record(who);
                throw;
            }
        };
    };
    strands.Start(halted_at("A", 1000));
    strands.Start(halted_at("B", 2000));
    EXPECT_THROW(strands.JoinAll(), ProcessHalt);
    EXPECT_EQ(steps, (std::vector<Step>{{50, "A"}, {50, "B"}}));
    EXPECT_EQ(Now(), 50);
}

// The owner turns the message loop while the tasks run: what they post runs on its thread,
// in its turn, and the loop returns once the last task has ended.
TEST_F(StrandsTest, OwnersMessageLoopRunsWhatTasksPost) {
    Timer timer("Timer1");
    timer.SetInterval(25);
    timer.OnTimer = [&](EventSource*) { Record("timer"); };
    timer.SetEnabled(true);
    Strands strands;
    auto poster = [&](std::string who, std::uint32_t ms) {
        return [this, who, ms] {
            WaitMs(ms);
            Application->Post([this, who] {
                EXPECT_TRUE(Application->OnGuiThread());
                Record("gui " + who);
            });
            Record(who);
            Application->ProcessMessages();
            WaitMs(ms);
            Record(who);
        };
    };
    strands.Start(poster("A", 20));
    strands.Start(poster("B", 30));
    while (strands.Busy()) Application->HandleMessage();
    strands.JoinAll();
    timer.SetEnabled(false);
    EXPECT_EQ(steps, (std::vector<Step>{{20, "gui A"},
                                        {20, "A"},
                                        {25, "timer"},
                                        {30, "gui B"},
                                        {30, "B"},
                                        {40, "A"},
                                        {50, "timer"},
                                        {60, "B"}}));
}

TEST_F(StrandsTest, WithoutTasksWaitsAreTheTimelinesOwn) {
    Strands strands;
    std::vector<double> at;
    platform.timeline.ScheduleAt(15, [&] { at.push_back(Now()); });
    WaitMs(20);
    EXPECT_EQ(at, (std::vector<double>{15}));
    EXPECT_EQ(Now(), 20);
    EXPECT_FALSE(strands.Busy());
}

// Real time: two tasks that sleep 30 ms three times each take about 90 ms together, not 180.
TEST_F(StrandsTest, RealTimeTasksSleepSideBySide) {
    std::unique_ptr<Clock> real = MakeRealClock();
    Timeline timeline(*real);
    Services().clock = real.get();
    Services().timeline = &timeline;
    const auto start = std::chrono::steady_clock::now();
    {
        Strands strands;
        for (int i = 0; i < 2; ++i)
            strands.Start([] {
                for (int k = 0; k < 3; ++k) WaitMs(30);
            });
        strands.JoinAll();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::milliseconds(160));
    platform.Install();
}

}  // namespace
}  // namespace bw
