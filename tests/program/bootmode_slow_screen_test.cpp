// A machine whose screen is slow to repaint (an emulated one, a loaded one) must not stretch
// the run: the bar's repaint during the erase and after each page, and the window's taking
// the focus back after a page, are done within the pause that follows them. No gap on the
// line may become shorter for it either.

#include <gtest/gtest.h>

#include <vector>

#include "bootmode_run_log.h"
#include "platform/observer.h"
#include "platform/platform.h"

namespace bw::testing {
namespace {

constexpr double kRepaintMs = 7;  // well below the shortest pause that follows a repaint (50 ms)

// Every move of the bar, and every time the window takes the focus back, costs the screen
// kRepaintMs of the program's time.
class SlowBar : public EventObserver {
  public:
    SlowBar() { Observers::Add(this); }
    ~SlowBar() override { Observers::Remove(this); }
    void OnProgress(const std::string&, int) override { Spend(); }
    void OnFocus(const std::string&) override { Spend(); }

  private:
    static void Spend() {
        Clock& clock = *Services().clock;
        clock.AdvanceTo(clock.Now() + kRepaintMs);
    }
};

struct Write {
    double t;
    std::string hex;
};

std::vector<Write> Writes(const sim::RunResult& r) {
    std::vector<Write> out;
    for (const json& e : Only(RunEvents(r), "tx"))
        out.push_back({e.at("t").get<double>(), e.at("hex").get<std::string>()});
    return out;
}

// The time from the erase confirmation to the status request that follows it.
double EraseMs(const std::vector<Write>& w) {
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i].hex == "D0") return w[i + 1].t - w[i].t;
    return -1;
}

// The time from each page's status request to the next page's first byte, within a phase
// (between two phases the stage is shown for a second).
std::vector<double> BetweenPages(const std::vector<Write>& w) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 2 < w.size(); ++i)
        if (w[i].hex == "70" && w[i + 1].hex == "50" && w[i + 2].hex.size() > 500 &&
            w[i + 1].t - w[i].t < 1000)
            out.push_back(w[i + 1].t - w[i].t);
    return out;
}

TEST(SlowScreen, TheRepaintIsDoneWithinThePauses) {
    const std::vector<Write> plain = Writes(Simulate(json::object()));
    std::vector<Write> slow;
    {
        SlowBar bar;
        slow = Writes(Simulate(json::object()));
    }
    ASSERT_EQ(slow.size(), plain.size());
    EXPECT_DOUBLE_EQ(EraseMs(slow), EraseMs(plain));
    const std::vector<double> gaps = BetweenPages(slow);
    ASSERT_EQ(gaps.size(), BetweenPages(plain).size());
    ASSERT_FALSE(gaps.empty());
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(gaps[i], BetweenPages(plain)[i], 1e-6) << "page " << i;
    // A repaint that no pause follows (the bar set back before a phase) may only delay.
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_GE(slow[i].t, plain[i].t - 1e-6) << "write " << i;
}

}  // namespace
}  // namespace bw::testing
