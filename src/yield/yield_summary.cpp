/*
 * Counts the run records. Add drops a run before the since day, then adds it to the total and to
 * one group in each of four GroupTables. Each group is keyed by its parts with a length prefix on
 * each part. A table that has reached its bound sends new keys into a single rest group. Failed
 * runs are kept in a heap ordered by start, at most kListedFailures of them, with their texts cut;
 * LatestFailures sorts a copy of that heap.
 */
#include "yield/yield_summary.h"

#include <algorithm>

namespace bw {
namespace {

// A year has 366 days at most: ten years of days, and far more groups of the other kinds than
// any line has converters, firmware files or causes.
constexpr std::size_t kMostDays = 3700;
constexpr std::size_t kMostGroups = 500;
// A message is a few texts; a longer one is cut for the list.
constexpr std::size_t kMostMessageBytes = 2000;

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Called only on text that IsDigits accepted, of four or two digits, so the value cannot overflow
// an int.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Gregorian rules: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!IsDigits(y) || !IsDigits(m) || !IsDigits(d)) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = Number(y), month = Number(m), day = Number(d);
    if (month < 1 || month > 12 || day < 1) return false;
    // February gets 29 days in a leap year: 2024-02-29 passes, 2023-02-29 does not.
    return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Appends a part with its length first, so that no two lists of parts make the same key.
void AppendPart(std::string& key, std::string_view part) {
    // The parts {"ab", "c"} make "2:ab1:c" while {"a", "bc"} make "1:a2:bc".
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

std::string Cut(const std::string& text, std::size_t most) {
    if (text.size() <= most) return text;
    std::size_t end = most;
    // Not inside a character: back to the start of a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + " …";
}

// The heap of kept failures holds the earliest start at its front, the one to give way.
bool StartedLater(const FailedRun& a, const FailedRun& b) {
    // "Greater" as the heap's comparison puts the smallest start at the front, where pop_heap
    // takes it.
    return a.started > b.started;
}

}  // namespace

void Tally::Add(std::string_view result, std::string_view day, const RecordFields& r) {
    // A result other than the three known ones counts as a run only.
    ++runs;
    if (result == "ok") ++ok;
    if (result == "failed") ++failed;
    if (result == "cancelled") ++cancelled;
    if (r.duration_given) durations.Add(r.duration_ms);
    if (day.empty()) return;
    // Days compare as text, which follows the calendar for "YYYY-MM-DD".
    if (first_day.empty() || day < first_day) first_day = day;
    if (day > last_day) last_day = day;
}

std::optional<double> Tally::Yield() const {
    const std::uint64_t ended = ok + failed;
    // With no success and no failure there is no yield, for instance a day of only cancelled runs.
    if (ended == 0) return std::nullopt;
    return static_cast<double>(ok) / static_cast<double>(ended);
}

Tally& GroupTable::At(std::initializer_list<std::string_view> parts) {
    // The key is rebuilt in the reused buffer for each lookup.
    key_.clear();
    for (const std::string_view part : parts) AppendPart(key_, part);
    if (auto found = groups_.find(key_); found != groups_.end()) return found->second.tally;
    // The bound is checked only for a new key, so groups already in the table keep counting once
    // it is full.
    if (groups_.size() >= most_) {
        // The rest group is created on the first overflow, with no parts.
        if (!rest_) rest_ = Group{{}, {}, true};
        return rest_->tally;
    }
    // Inserts the new group under the key just built.
    Group& group = groups_[key_];
    for (const std::string_view part : parts) group.parts.emplace_back(part);
    return group.tally;
}

std::vector<const Group*> GroupTable::InOrder() const {
    std::vector<const Group*> out;
    for (const auto& [key, group] : groups_) out.push_back(&group);
    // By their parts, not by the keys, whose length prefixes would sort "10:…" before "9:…".
    std::sort(out.begin(), out.end(),
              [](const Group* a, const Group* b) { return a->parts < b->parts; });
    // The rest group goes last, after the sorted groups.
    if (rest_) out.push_back(&*rest_);
    return out;
}

std::optional<std::string> SinceDay(std::string_view text) {
    if (!IsDate(text)) return std::nullopt;
    return std::string(text);
}

std::string_view DayOf(std::string_view started) {
    const std::string_view day = started.substr(0, 10);
    // A start shorter than ten characters yields itself, and IsDate rejects any length other than
    // 10.
    return IsDate(day) ? day : std::string_view();
}

YieldSummary::YieldSummary(std::string since)
    : since_(std::move(since)),
      days_(kMostDays),
      firmware_(kMostGroups),
      converters_(kMostGroups),
      causes_(kMostGroups) {}

void YieldSummary::Add(const RecordFields& r) {
    const std::string_view day = DayOf(r.started.value);
    // With a since day, a run without a date is left out too; comparing as text works for
    // "YYYY-MM-DD".
    if (!since_.empty() && (day.empty() || day < since_)) return;
    const std::string_view result = r.result.given ? r.result.value : std::string_view();
    const std::string_view serial = r.serial.given ? r.serial.value : std::string_view();
    const std::string_view code = r.code.given ? r.code.value : std::string_view();
    std::string_view sha256, path;
    if (r.firmware_given) {
        // A firmware given without a digest is keyed "?", apart from a record without a firmware,
        // whose parts stay empty.
        sha256 = r.firmware_sha256.given ? r.firmware_sha256.value : std::string_view("?");
        path = r.firmware_path.value;
    }
    // Each record adds once to the total and once to one group of each kind.
    for (Tally* tally : {&total_, &days_.At({day}), &firmware_.At({sha256, path}),
                         &converters_.At({r.host.value, serial, r.port.value}),
                         &causes_.At({code, code.empty() ? result : std::string_view()})})
        tally->Add(result, day, r);
    if (result == "failed") KeepFailure(r);
}

void YieldSummary::KeepFailure(const RecordFields& r) {
    if (failures_.size() == kListedFailures) {
        // When the list is full, a run that started no later than the earliest kept one is
        // dropped.
        if (r.started.value <= failures_.front().started) return;
        // pop_heap moves the earliest start to the back, where it is removed to make room.
        std::pop_heap(failures_.begin(), failures_.end(), StartedLater);
        failures_.pop_back();
    }
    // Each text is cut to a fixed length (the message to kMostMessageBytes), so the memory of the
    // list has a bound.
    failures_.push_back(FailedRun{Cut(r.started.value, 40), Cut(r.host.value, 200),
                                  r.serial.given ? Cut(r.serial.value, 200) : "",
                                  Cut(r.port.value, 200), Cut(r.code.value, 200),
                                  Cut(r.message.value, kMostMessageBytes)});
    std::push_heap(failures_.begin(), failures_.end(), StartedLater);
}

std::vector<FailedRun> YieldSummary::LatestFailures() const {
    std::vector<FailedRun> out = failures_;
    // The heap's order is not sorted, so a copy is sorted by start, oldest first.
    std::sort(out.begin(), out.end(),
              [](const FailedRun& a, const FailedRun& b) { return a.started < b.started; });
    return out;
}

}  // namespace bw
