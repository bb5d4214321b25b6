#pragma once
// The run records counted: runs, successes, failures and cancellations, the yield and the
// durations, in total and per day, per firmware, per converter and per cause; and the latest
// failed runs with their messages. Memory grows with the groups, never with the lines: each
// kind keeps at most a bounded number of groups (a file anybody may write to can name a
// million converters), the rest are counted together.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yield/duration_histogram.h"
#include "yield/record_fields.h"

namespace bw {

struct Tally {
    std::uint64_t runs = 0;
    std::uint64_t ok = 0;
    std::uint64_t failed = 0;
    std::uint64_t cancelled = 0;  // runs of another or no result are counted as runs only
    DurationHistogram durations;
    std::string first_day;  // the first and the last day among its runs ("" none known)
    std::string last_day;

    void Add(std::string_view result, std::string_view day, const RecordFields& record);
    // The share of the runs that ended (succeeded or failed) which succeeded: a cancelled run
    // was stopped by the operator and says nothing of the board. Nothing when none ended.
    std::optional<double> Yield() const;
};

// One group: what names it (its parts, as read from the records), and its figures.
struct Group {
    std::vector<std::string> parts;
    Tally tally;
    bool rest = false;  // the groups beyond the bound, counted together
};

// The groups of one kind, keyed by their parts.
class GroupTable {
  public:
    explicit GroupTable(std::size_t most) : most_(most) {}
    Tally& At(std::initializer_list<std::string_view> parts);
    // The groups in the order of their parts, the rest (if any) last.
    std::vector<const Group*> InOrder() const;
    std::size_t Size() const { return groups_.size(); }

  private:
    std::size_t most_;
    std::map<std::string, Group, std::less<>> groups_;
    std::optional<Group> rest_;
    std::string key_;  // reused: a lookup of a known group allocates nothing
};

struct FailedRun {
    std::string started;
    std::string host;
    std::string serial;
    std::string port;
    std::string code;  // empty in records of older versions
    std::string message;
};

// A day as --since takes it: "YYYY-MM-DD", a date of the calendar. Nothing for anything else.
std::optional<std::string> SinceDay(std::string_view text);

class YieldSummary {
  public:
    // Runs of a day before `since` ("YYYY-MM-DD", empty: all) are left out, and so is, then,
    // a run without a date.
    explicit YieldSummary(std::string since = {});

    void Add(const RecordFields& record);

    const Tally& Total() const { return total_; }
    const GroupTable& Days() const { return days_; }              // parts: day ("" unknown)
    const GroupTable& Firmware() const { return firmware_; }      // parts: sha256, path
    const GroupTable& Converters() const { return converters_; }  // parts: host, serial, port
    const GroupTable& Causes() const { return causes_; }          // parts: code, result
    // The latest failed runs by their start (the files may come in any order), oldest first,
    // at most kListedFailures of them.
    std::vector<FailedRun> LatestFailures() const;
    const std::string& Since() const { return since_; }

    static constexpr std::size_t kListedFailures = 100;

  private:
    void KeepFailure(const RecordFields& record);

    std::string since_;
    Tally total_;
    GroupTable days_;
    GroupTable firmware_;
    GroupTable converters_;
    GroupTable causes_;
    std::vector<FailedRun> failures_;  // a heap: the earliest start first
};

// The day of a record's "started" ("2026-01-01T…" -> "2026-01-01"); empty when it does not
// begin with a date.
std::string_view DayOf(std::string_view started);

}  // namespace bw
