/*
 * Tests the two clocks and the Timeline built on one of them. The virtual clock starts at 0 and
 * moves forward only when told to; the real clock sleeps to reach a time. Timeline runs callbacks
 * in time order, and in scheduling order when times are equal. It skips cancelled callbacks and
 * lets a callback schedule more work and wait. RunUntil leaves the clock at the time it was given.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace bw {
namespace {

class TimelineTest : public ::testing::Test {
  protected:
    std::unique_ptr<Clock> clock = MakeVirtualClock();
    Timeline timeline{*clock};
    std::vector<std::string> ran;

    // Each callback logs its name with the clock time it ran at, truncated to an int, such as
    // "a@10".
    void At(double t, const std::string& name) {
        timeline.ScheduleAt(t, [this, name] {
            ran.push_back(name + "@" + std::to_string(static_cast<int>(clock->Now())));
        });
    }
};

TEST(VirtualClock, StartsAtZeroAndOnlyMovesForward) {
    auto clock = MakeVirtualClock();
    EXPECT_TRUE(clock->IsVirtual());
    EXPECT_EQ(clock->Now(), 0);
    clock->AdvanceTo(12.5);
    EXPECT_EQ(clock->Now(), 12.5);
    // Going back to 3 is ignored, and the clock stays at 12.5.
    clock->AdvanceTo(3);
    EXPECT_EQ(clock->Now(), 12.5);
}

TEST(RealClock, AdvancesBySleeping) {
    auto clock = MakeRealClock();
    EXPECT_FALSE(clock->IsVirtual());
    double start = clock->Now();
    clock->AdvanceTo(start + 5);
    EXPECT_GE(clock->Now(), start + 5);
    double before = clock->Now();
    clock->AdvanceTo(0);  // in the past: returns at once
    // A time in the past returns at once, so less time passes than the 5 of the earlier wait.
    EXPECT_LT(clock->Now() - before, 5);
}

TEST_F(TimelineTest, RunsCallbacksInTimeOrderAtTheirMoments) {
    At(30, "c");
    At(10, "a");
    At(20, "b");
    timeline.RunUntil(25);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@10", "b@20"}));
    EXPECT_EQ(clock->Now(), 25);
    EXPECT_EQ(timeline.NextDue(), 30);
}

TEST_F(TimelineTest, EqualTimesKeepTheirSchedulingOrder) {
    At(5, "first");
    At(5, "second");
    At(5, "third");
    timeline.RunUntil(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first@5", "second@5", "third@5"}));
}

TEST_F(TimelineTest, CancelledCallbackNeverRuns) {
    At(1, "a");
    Timeline::Id id = timeline.ScheduleAt(2, [this] { ran.push_back("cancelled"); });
    timeline.Cancel(id);
    timeline.RunUntil(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1"}));
    // With nothing left to run, NextDue reports infinity.
    EXPECT_EQ(timeline.NextDue(), std::numeric_limits<double>::infinity());
}

TEST_F(TimelineTest, CallbackMayScheduleAndWaitItself) {
    timeline.ScheduleAt(10, [this] {
        ran.push_back("outer");
        At(12, "inner");
        timeline.RunUntil(15);  // a wait inside a callback runs what falls due meanwhile
        ran.push_back("outer done@" + std::to_string(static_cast<int>(clock->Now())));
    });
    At(20, "late");
    timeline.RunUntil(100);
    // inner runs at 12 during outer's wait, outer resumes at 15, and late still runs at 20.
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner@12", "outer done@15", "late@20"}));
}

TEST_F(TimelineTest, RunDueRunsOnlyWhatIsDueNow) {
    clock->AdvanceTo(10);
    At(5, "past");
    At(10, "now");
    At(11, "future");
    timeline.RunDue();
    // Callbacks due in the past run at the current time, 10, not at their own; RunDue does not
    // move the clock.
    EXPECT_EQ(ran, (std::vector<std::string>{"past@10", "now@10"}));
    EXPECT_EQ(clock->Now(), 10);
}

}  // namespace
}  // namespace bw
