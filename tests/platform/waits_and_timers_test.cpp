/*
 * Checks waiting and timers against the fake platform's virtual clock and timeline. WaitMs
 * advances virtual time exactly, running timeline callbacks that fall due on the way, and throws
 * ProcessHalt after a halt. Timers tick from the time they are enabled, every interval,
 * interleaved with timeline events in time order. MessageLoop::Run returns once nothing remains
 * scheduled or Terminate is called. One test swaps in a real clock and timeline through
 * InstallPlatform.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/application.h"
#include "platform/waiting.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

// Each test gets a new fake platform and loop, so virtual time starts at 0.
class WaitTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    MessageLoop app;
    double Now() const { return platform.clock->Now(); }
};

TEST_F(WaitTest, SleepAdvancesVirtualTimeExactly) {
    // 96 × 10 ms gives 960, and a zero wait does not move the clock.
    for (int i = 0; i < 96; ++i) WaitMs(10);
    EXPECT_EQ(Now(), 960);
    WaitMs(0);
    EXPECT_EQ(Now(), 960);
}

TEST_F(WaitTest, SleepRunsTimelineCallbacksThatFallDue) {
    std::vector<double> at;
    // A callback reads Now() as its own due time: 15 is recorded, not 20. The 25 callback lies
    // beyond the wait and does not run.
    platform.timeline.ScheduleAt(15, [&] { at.push_back(Now()); });
    platform.timeline.ScheduleAt(25, [&] { at.push_back(Now()); });
    WaitMs(20);
    EXPECT_EQ(at, (std::vector<double>{15}));
    EXPECT_EQ(Now(), 20);
}

TEST_F(WaitTest, SleepThrowsOnceHalted) {
    // The halt persists: the second WaitMs throws too, without waiting again.
    platform.timeline.ScheduleAt(5, [&] { app.Halt(HaltReason::SimulationEnd); });
    EXPECT_THROW(WaitMs(10), ProcessHalt);
    EXPECT_THROW(WaitMs(10), ProcessHalt);
}

TEST_F(WaitTest, TimerTicksEveryIntervalInVirtualTime) {
    Timer timer("Timer1");
    std::vector<double> ticks;
    timer.OnTimer = [&](EventSource*) {
        ticks.push_back(Now());
        if (ticks.size() == 3) app.Terminate();
    };
    timer.SetEnabled(true);
    // Enabled at time 0 with the default 1000 ms interval, so the first tick is due at 1000.
    EXPECT_EQ(timer.NextDue(), 1000);
    app.Run();
    EXPECT_EQ(ticks, (std::vector<double>{1000, 2000, 3000}));
}

TEST_F(WaitTest, TimerDisabledInItsHandlerTicksOnce) {
    Timer timer("Timer1");
    int ticks = 0;
    timer.OnTimer = [&](EventSource*) {
        ++ticks;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    // Disabling in the first tick leaves nothing due, so Run returns 0 at virtual time 1000.
    EXPECT_EQ(app.Run(), 0);  // nothing scheduled any more: the virtual loop ends
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Now(), 1000);
}

TEST_F(WaitTest, LoopRunsTimelineAndTimersInTimeOrder) {
    Timer timer("Timer1");
    std::vector<std::string> order;
    timer.OnTimer = [&](EventSource*) {
        order.push_back("tick@" + std::to_string(static_cast<int>(Now())));
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    platform.timeline.ScheduleAt(500, [&] { order.push_back("event@500"); });
    platform.timeline.ScheduleAt(1500, [&] { order.push_back("event@1500"); });
    app.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"event@500", "tick@1000", "event@1500"}));
}

TEST_F(WaitTest, DisabledTimerIsNeverDue) {
    Timer timer("T");
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.Enabled());
    // A disabled timer reports infinity, so it sorts after every scheduled event.
    EXPECT_EQ(timer.NextDue(), std::numeric_limits<double>::infinity());
}

TEST_F(WaitTest, TimerWithRealClockTicks) {
    auto real = MakeRealClock();
    Timeline timeline(*real);
    Platform p = platform.Wiring();
    p.clock = real.get();
    p.timeline = &timeline;
    InstallPlatform(p);
    Timer timer("T");
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&](EventSource*) {
        if (++ticks == 2) app.Terminate();
    };
    // Taken before the timer starts counting: its ticks are due 20 and 40 ms after that.
    const double start = real->Now();
    timer.SetEnabled(true);
    app.Run();
    EXPECT_EQ(ticks, 2);
    EXPECT_GE(real->Now() - start, 40);
}

}  // namespace
}  // namespace bw
