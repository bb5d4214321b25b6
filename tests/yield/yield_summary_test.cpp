// The records counted: the yield, the durations' median to the second, the groups per day,
// firmware, converter and cause (records of older versions without `code` by their result),
// --since, the bound on the groups, and the latest failures whatever the order of the files.

#include "yield/yield_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yield/record_fields.h"

namespace bw {
namespace {

RecordFields Record(const std::string& started, const std::string& result,
                    const std::string& code = "", std::int64_t duration_ms = 60000) {
    RecordFields r;
    r.started = {started, true};
    r.result = {result, true};
    if (!code.empty()) r.code = {code, true};
    r.duration_given = true;
    r.duration_ms = duration_ms;
    r.host = {"bench-1", true};
    r.serial = {"A6008isP", true};
    r.port = {"ttyUSB0", true};
    r.firmware_given = true;
    r.firmware_path = {"/fw/Firmware.mot", true};
    r.firmware_sha256 = {"ab12", true};
    r.message = {result == "ok" ? "Programmierung erfolgreich beendet!" : "Fehler", true};
    return r;
}

struct MedianCase {
    std::vector<std::int64_t> ms;
    std::optional<std::int64_t> median;
    std::optional<std::int64_t> longest;
};

TEST(DurationHistogram, TheMedianToTheSecondAndTheLongestExact) {
    const MedianCase kCases[] = {
        {{}, std::nullopt, std::nullopt},
        {{114850}, 114000, 114850},
        {{1000, 2000, 3000}, 2000, 3000},
        {{1000, 2000, 3000, 4000}, 2000, 4000},  // of an even count the lower
        {{3000, 1000, 2999, 2000}, 2000, 3000},
        {{999, 0}, 0, 999},
        {{-5, 7000}, 7000, 7000},                    // a negative duration is not counted
        {{599999, 599999, 10}, 599000, 599999},      // still to the second below 10 min
        {{605000, 609999, 10}, 600000, 609999},      // then to ten seconds
        {{4000000, 9000000, 10}, 3600000, 9000000},  // above an hour: "an hour or more"
    };
    for (const MedianCase& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.ms));
        DurationHistogram h;
        for (const std::int64_t ms : c.ms) h.Add(ms);
        EXPECT_EQ(h.MedianMs(), c.median);
        EXPECT_EQ(h.LongestMs(), c.longest);
    }
}

TEST(YieldSummary, CountsRunsAndTheYieldOfThoseThatEnded) {
    YieldSummary s;
    s.Add(Record("2026-03-02T06:00:00.000Z", "ok", "ok", 114850));
    s.Add(Record("2026-03-02T07:00:00.000Z", "ok", "ok", 45000));
    s.Add(Record("2026-03-02T08:00:00.000Z", "failed", "line_error", 3000));
    s.Add(Record("2026-03-03T08:00:00.000Z", "cancelled", "cancelled", 1000));
    const Tally& t = s.Total();
    EXPECT_EQ(t.runs, 4u);
    EXPECT_EQ(t.ok, 2u);
    EXPECT_EQ(t.failed, 1u);
    EXPECT_EQ(t.cancelled, 1u);
    ASSERT_TRUE(t.Yield());
    EXPECT_DOUBLE_EQ(*t.Yield(), 2.0 / 3.0);  // the cancelled run says nothing of the board
    EXPECT_EQ(t.durations.MedianMs(), 3000);
    EXPECT_EQ(t.durations.LongestMs(), 114850);
    EXPECT_EQ(t.first_day, "2026-03-02");
    EXPECT_EQ(t.last_day, "2026-03-03");
    const std::vector<const Group*> days = s.Days().InOrder();
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0]->parts, std::vector<std::string>{"2026-03-02"});
    EXPECT_EQ(days[0]->tally.runs, 3u);
    EXPECT_EQ(days[1]->tally.cancelled, 1u);
    EXPECT_FALSE(YieldSummary().Total().Yield());
}

TEST(YieldSummary, GroupsByFirmwareConverterAndCauseAsFarAsTheFieldsGo) {
    YieldSummary s;
    s.Add(Record("2026-03-02T06:00:00.000Z", "ok", "ok"));
    RecordFields old = Record("2026-01-02T06:00:00.000Z", "failed");  // no `code`: 7.2
    old.serial = {};
    old.firmware_given = false;
    s.Add(old);
    RecordFields bare;  // nothing but a result
    bare.result = {"ok", true};
    s.Add(bare);
    const auto parts = [](const GroupTable& table) {
        std::vector<std::vector<std::string>> out;
        for (const Group* g : table.InOrder()) out.push_back(g->parts);
        return out;
    };
    using P = std::vector<std::vector<std::string>>;
    EXPECT_EQ(parts(s.Firmware()), (P{{"", ""}, {"ab12", "/fw/Firmware.mot"}}));
    EXPECT_EQ(parts(s.Converters()),
              (P{{"", "", ""}, {"bench-1", "", "ttyUSB0"}, {"bench-1", "A6008isP", "ttyUSB0"}}));
    EXPECT_EQ(parts(s.Causes()), (P{{"", "failed"}, {"", "ok"}, {"ok", ""}}));
    EXPECT_EQ(parts(s.Days()), (P{{""}, {"2026-01-02"}, {"2026-03-02"}}));
}

TEST(YieldSummary, SinceLeavesOutEarlierDaysAndRunsWithoutADate) {
    YieldSummary s("2026-03-02");
    s.Add(Record("2026-03-01T23:59:59.999Z", "ok"));
    s.Add(Record("2026-03-02T00:00:00.000Z", "ok"));
    s.Add(Record("2027-01-01T00:00:00.000Z", "failed"));
    s.Add(Record("gestern", "ok"));
    EXPECT_EQ(s.Total().runs, 2u);
    EXPECT_EQ(s.Total().first_day, "2026-03-02");
}

TEST(YieldSummary, SinceTakesADateOfTheCalendarOnly) {
    const std::pair<const char*, bool> kCases[] = {
        {"2026-03-31", true},  {"2024-02-29", true},     {"2000-02-29", true},
        {"1900-02-29", false}, {"2026-02-29", false},    {"2026-04-31", false},
        {"2026-13-01", false}, {"2026-00-10", false},    {"2026-3-31", false},
        {"26-03-31", false},   {"2026-03-31T00", false}, {"", false},
        {"2026-03-3a", false}, {"+026-03-31", false},
    };
    for (const auto& [text, valid] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SinceDay(text).has_value(), valid);
    }
    EXPECT_EQ(DayOf("2026-03-31T12:00:00.000Z"), "2026-03-31");
    EXPECT_EQ(DayOf("2026-02-30T12:00:00.000Z"), "");
    EXPECT_EQ(DayOf("2026"), "");
}

// A file anybody may write to can name a million converters: the groups stay bounded.
TEST(YieldSummary, GroupsBeyondTheBoundAreCountedTogether) {
    YieldSummary s;
    for (int i = 0; i < 2000; ++i) {
        RecordFields r = Record("2026-03-02T06:00:00.000Z", "ok", "ok");
        r.serial = {"S" + std::to_string(i), true};
        s.Add(r);
    }
    const std::vector<const Group*> groups = s.Converters().InOrder();
    EXPECT_LT(groups.size(), 1000u);
    ASSERT_TRUE(groups.back()->rest);
    std::uint64_t runs = 0;
    for (const Group* g : groups) runs += g->tally.runs;
    EXPECT_EQ(runs, 2000u);
}

// Several bench PCs' files come one after the other, not in time order.
TEST(YieldSummary, KeepsTheLatestFailuresByTheirStart) {
    YieldSummary s;
    const std::size_t n = YieldSummary::kListedFailures;
    for (std::size_t i = 0; i < 2 * n; ++i) {
        char started[32];
        // Two files: the later runs first, then the earlier ones.
        const std::size_t minute = i < n ? n + i : i - n;
        std::snprintf(started, sizeof started, "2026-03-02T%02zu:%02zu:00.000Z", minute / 60,
                      minute % 60);
        s.Add(Record(started, "failed", "line_error"));
        s.Add(Record(started, "ok", "ok"));
    }
    const std::vector<FailedRun> kept = s.LatestFailures();
    ASSERT_EQ(kept.size(), n);
    EXPECT_EQ(kept.front().started, "2026-03-02T01:40:00.000Z");  // minute 100
    EXPECT_EQ(kept.back().started, "2026-03-02T03:19:00.000Z");   // minute 199
    EXPECT_EQ(kept.back().code, "line_error");
    EXPECT_EQ(s.Total().failed, 2 * n);
}

}  // namespace
}  // namespace bw
