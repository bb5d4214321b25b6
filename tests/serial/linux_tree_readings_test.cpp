// The device tree is read once for the queries of one search and afresh for the next.

#include "platform/linux/linux_tree_readings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace bw {
namespace {

// Gives TtyTreeReadings a tree reader that counts each call in `readings`, returns nothing while
// `readable` is false and otherwise a copy of `ttys`, timed by a virtual clock.
struct Tree {
    int readings = 0;
    bool readable = true;
    std::unique_ptr<Clock> clock = MakeVirtualClock();
    std::vector<SerialTty> ttys{{"ttyUSB0", std::nullopt}};

    // The reader captures `this`, so the readings it returns must not outlive this Tree.
    TtyTreeReadings Readings() {
        return TtyTreeReadings(
            [this]() -> std::optional<std::vector<SerialTty>> {
                ++readings;
                if (!readable) return std::nullopt;
                return ttys;
            },
            *clock);
    }
    // AdvanceTo takes an absolute time, so the step is added to the current one.
    void Pass(double ms) { clock->AdvanceTo(clock->Now() + ms); }
};

// An unset reading gives an empty list, so a failed reading and an empty tree look alike here.
std::vector<std::string> Names(const std::optional<std::vector<SerialTty>>& ttys) {
    std::vector<std::string> names;
    if (ttys)
        for (const SerialTty& t : *ttys) names.push_back(t.name);
    return names;
}

TEST(TtyTreeReadings, OneSearchsQueriesShareOneReading) {
    Tree tree;
    TtyTreeReadings readings = tree.Readings();
    EXPECT_EQ(Names(readings.Current()), std::vector<std::string>{"ttyUSB0"});
    tree.ttys.push_back({"ttyUSB1", std::nullopt});  // plugged in during the search
    // kFreshMs - 1 after the first reading still counts as the same search, so the new tty stays
    // unseen.
    tree.Pass(TtyTreeReadings::kFreshMs - 1);
    EXPECT_EQ(Names(readings.Current()), std::vector<std::string>{"ttyUSB0"});
    EXPECT_EQ(tree.readings, 1);
}

TEST(TtyTreeReadings, TheNextSearchFindsAConverterPluggedInMeanwhile) {
    Tree tree;
    TtyTreeReadings readings = tree.Readings();
    readings.Current();
    tree.ttys.push_back({"ttyUSB1", std::nullopt});
    // Exactly kFreshMs later the old reading no longer counts, and a second one is taken.
    tree.Pass(TtyTreeReadings::kFreshMs);
    EXPECT_EQ(Names(readings.Current()), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(tree.readings, 2);
}

TEST(TtyTreeReadings, AFailedReadingIsTakenAgainAtTheNextQuery) {
    Tree tree;
    tree.readable = false;
    TtyTreeReadings readings = tree.Readings();
    // The failed reading is not kept: the next query reads again at once, with no time passed.
    EXPECT_FALSE(readings.Current());
    tree.readable = true;
    EXPECT_EQ(Names(readings.Current()), std::vector<std::string>{"ttyUSB0"});
    EXPECT_EQ(tree.readings, 2);
}

}  // namespace
}  // namespace bw
