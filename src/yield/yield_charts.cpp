/*
 * Draws the page's charts. AxisOf takes the days that have a date and gives each a slot. When the
 * days span at most kMostCalendarDays the axis is a calendar, so a day without runs is an empty
 * slot; otherwise the days stand side by side. StackedBars scales to the highest day's stack
 * rounded up by RoundScale and draws three grid lines. Each day becomes a group with a tooltip and
 * one rect per nonzero layer, followed by the labels from AxisLabels. CauseBars is an HTML table
 * of the causes that are not successes, with widths relative to the most frequent.
 */
#include "yield/yield_charts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/civil_date.h"
#include "platform/escaped_text.h"
#include "yield/html_report.h"
#include "yield/report_words.h"

namespace bw {
namespace {

// The drawing's own units; the page scales it to its width.
constexpr double kWidth = 1040;
constexpr double kLeft = 56;  // the scale's numbers
constexpr double kRight = 8;
constexpr double kTop = 8;
constexpr double kBottom = 22;  // the months' names
// Beyond this many days a calendar axis would draw hairlines: the days stand side by side.
constexpr std::int64_t kMostCalendarDays = 800;

// Indexed by month - 1.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Days since 1970-01-01 of a date "YYYY-MM-DD" (checked by the summary).
std::int64_t DaysOf(const std::string& day) {
    // The fixed offsets of year, month and day rely on the day having passed IsDate in the
    // summary; only day parts from DayOf reach this.
    return DaysFromCivil(CivilDate{std::stoll(day.substr(0, 4)), std::stoi(day.substr(5, 2)),
                                   std::stoi(day.substr(8, 2))});
}

// Coordinates go into the SVG with one decimal, which keeps the markup short.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The smallest 1, 2 or 5 times a power of ten at or above `value`.
std::uint64_t RoundScale(std::uint64_t value) {
    // Tries 1, 2 and 5 at each power of ten. For 37: 1, 2 and 5 fall short, 10 and 20 fall short,
    // and 50 is returned. A value of 0 returns 1.
    std::uint64_t step = 1;
    for (;;) {
        for (const std::uint64_t f : {1, 2, 5})
            if (f * step >= value) return f * step;
        step *= 10;
    }
}

// The days with runs and where each stands on the axis.
struct Axis {
    // The dated day groups in date order, with `slot` holding each one's position on the axis at
    // the same index.
    std::vector<const Group*> days;
    std::vector<std::int64_t> slot;
    // The number of positions across the axis: the span of days on a calendar, otherwise the
    // number of dated days.
    std::int64_t slots = 0;
    bool calendar = false;
    std::int64_t first = 0;  // calendar: the first day's number
};

Axis AxisOf(const YieldSummary& summary) {
    Axis axis;
    // The rest group and the group without a date cannot be placed on a date axis. InOrder sorts
    // by parts, and such dates sort in calendar order, so front and back are the first and last
    // day.
    for (const Group* g : summary.Days().InOrder())
        if (!g->rest && !g->parts[0].empty()) axis.days.push_back(g);
    if (axis.days.empty()) return axis;
    axis.first = DaysOf(axis.days.front()->parts[0]);
    // Both ends count: 2026-01-30 to 2026-02-02 is a span of 4 slots.
    const std::int64_t span = DaysOf(axis.days.back()->parts[0]) - axis.first + 1;
    axis.calendar = span <= kMostCalendarDays;
    axis.slots = axis.calendar ? span : static_cast<std::int64_t>(axis.days.size());
    for (std::size_t i = 0; i < axis.days.size(); ++i)
        axis.slot.push_back(axis.calendar ? DaysOf(axis.days[i]->parts[0]) - axis.first
                                          : static_cast<std::int64_t>(i));
    return axis;
}

// The labels below the axis: each month's first day, or every few days on a short axis.
std::string AxisLabels(const Axis& axis, double slot_width, double baseline) {
    std::string svg;
    const auto label = [&](std::int64_t slot, const std::string& text) {
        const double x = kLeft + slot_width * static_cast<double>(slot);
        svg += "<line class=\"grid\" x1=\"" + Number(x) + "\" x2=\"" + Number(x) + "\" y1=\"" +
               Number(baseline) + "\" y2=\"" + Number(baseline + 4) + "\"/><text x=\"" +
               Number(x + 2) + "\" y=\"" + Number(baseline + 15) + "\">" + text + "</text>";
    };
    if (!axis.calendar) {
        // The side-by-side axis labels every size/8-th day, but at least every day: 20 days gives
        // a step of 2 and labels at 0, 2, …, 18.
        const std::size_t step = std::max<std::size_t>(1, axis.days.size() / 8);
        for (std::size_t i = 0; i < axis.days.size(); i += step)
            label(axis.slot[i], axis.days[i]->parts[0]);
        return svg;
    }
    // Up to 14 slots label every day, up to 62 label every seventh day from the first, and a
    // longer axis (0 here) labels the month starts.
    const std::int64_t every = axis.slots <= 14 ? 1 : axis.slots <= 62 ? 7 : 0;
    for (std::int64_t s = 0; s < axis.slots; ++s) {
        const CivilDate d = CivilFromDays(axis.first + s);
        char text[32];
        if (every > 0 && s % every == 0) {
            // Day and month in the German manner, "05.03.".
            std::snprintf(text, sizeof text, "%02d.%02d.", d.day, d.month);
            label(s, text);
        } else if (every == 0 && (d.day == 1 || s == 0) && (s == 0 || axis.slots - s > 10)) {
            // The year is added at January and at the first label, so each label text names its
            // year once.
            if (d.month == 1 || s == 0)
                std::snprintf(text, sizeof text, "%s %lld", kMonths[d.month - 1],
                              static_cast<long long>(d.year));
            else
                std::snprintf(text, sizeof text, "%s", kMonths[d.month - 1]);
            label(s, text);
        }
    }
    return svg;
}

// `count` picks which Tally figure a layer draws, and `kind` is the CSS class its rects get.
struct Layer {
    std::uint64_t Tally::*count;
    const char* kind;
};

// Bars of the layers stacked per day, scaled to the highest stack.
std::string StackedBars(const YieldSummary& summary, const std::vector<Layer>& layers,
                        double height) {
    const Axis axis = AxisOf(summary);
    if (axis.days.empty()) return "<p class=\"meta\">Keine Läufe mit Datum.</p>\n";
    const auto stack = [&](const Tally& t) {
        std::uint64_t sum = 0;
        for (const Layer& l : layers) sum += t.*(l.count);
        return sum;
    };
    std::uint64_t highest = 0;
    for (const Group* g : axis.days) highest = std::max(highest, stack(g->tally));
    // The scale is at least 1, so the divisions by it below never divide by zero.
    const std::uint64_t scale = RoundScale(std::max<std::uint64_t>(highest, 1));
    const double plot = height - kTop - kBottom;
    const double baseline = kTop + plot;
    // For example, a calendar of 30 days gives (1040 - 56 - 8) / 30 = 32.5 units per slot.
    const double slot_width = (kWidth - kLeft - kRight) / static_cast<double>(axis.slots);
    // A bar fills 75 % of a wide slot and 85 % of a slot of at most 4 units, but never less than
    // 0.5: 800 slots give 1.22 per slot and bars of 1.04.
    const double bar = std::max(slot_width * (slot_width > 4 ? 0.75 : 0.85), 0.5);
    std::string svg = "<svg viewBox=\"0 0 " + Number(kWidth) + " " + Number(height) +
                      "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">";
    // The grid lines are drawn at 0, half and the full scale; the half is integer division, so a
    // scale of 5 marks 2, drawn at two fifths of the height where its label belongs.
    for (const std::uint64_t mark : {std::uint64_t{0}, scale / 2, scale}) {
        const double y = baseline - plot * static_cast<double>(mark) / static_cast<double>(scale);
        svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
               "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/><text x=\"" +
               Number(kLeft - 6) + "\" y=\"" + Number(y + 4) + "\" text-anchor=\"end\">" +
               GermanCount(mark) + "</text>";
    }
    for (std::size_t i = 0; i < axis.days.size(); ++i) {
        const Tally& t = axis.days[i]->tally;
        const double x = kLeft + slot_width * static_cast<double>(axis.slot[i]);
        // The title gives each day's group a tooltip with its runs, failures and yield.
        svg += "<g><title>" + axis.days[i]->parts[0] + ": " + GermanCount(t.runs) + " Läufe, " +
               GermanCount(t.failed) + " Fehler, Ausbeute " + GermanPercent(t.Yield()) + "</title>";
        double top = baseline;
        for (const Layer& l : layers) {
            // Layers stack upward from the baseline in the order given; a layer with nothing that
            // day draws no rect.
            const double h = plot * static_cast<double>(t.*(l.count)) / static_cast<double>(scale);
            if (h <= 0) continue;
            top -= h;
            svg += "<rect class=\"" + std::string(l.kind) + "\" x=\"" + Number(x) + "\" y=\"" +
                   Number(top) + "\" width=\"" + Number(bar) + "\" height=\"" + Number(h) + "\"/>";
        }
        svg += "</g>";
    }
    // The labels come after the bars, so they are drawn on top of them.
    return svg + AxisLabels(axis, slot_width, baseline) + "</svg>\n";
}

}  // namespace

std::string DailyChart(const YieldSummary& summary) {
    return StackedBars(
        summary, {{&Tally::ok, "ok"}, {&Tally::failed, "failed"}, {&Tally::cancelled, "cancelled"}},
        250);
}

std::string DailyFailureChart(const YieldSummary& summary) {
    // Failures alone on their own scale, so that a few failures are not flattened by the successes
    // beside them.
    return StackedBars(summary, {{&Tally::failed, "failed"}}, 130);
}

std::string CauseBars(const YieldSummary& summary) {
    std::vector<const Group*> causes;
    std::uint64_t all = 0;
    for (const Group* g : summary.Causes().InOrder())
        if (g->rest || !IsSuccessCause(g->parts[0], g->parts[1])) {
            causes.push_back(g);
            all += g->tally.runs;
        }
    if (causes.empty()) return "<p class=\"meta\">Keine Fehler.</p>\n";
    std::stable_sort(causes.begin(), causes.end(),
                     [](const Group* a, const Group* b) { return a->tally.runs > b->tally.runs; });
    // After the descending sort the front is the most frequent. Every group was created by an Add
    // that counted a run, so `most` and `all` are at least 1.
    const double most = static_cast<double>(causes.front()->tally.runs);
    std::string html =
        "<table><tr><th class=\"name\">Ursache (code)</th><th class=\"name\"></th>"
        "<th>Läufe</th><th>Anteil</th></tr>\n";
    for (const Group* g : causes) {
        // A cause is drawn in the cancelled colour when either its code or its result is
        // "cancelled".
        const bool cancelled =
            !g->rest && (g->parts[0] == "cancelled" || g->parts[1] == "cancelled");
        const std::string name =
            g->rest ? "weitere Ursachen"
                    : HtmlEscaped(EscapeControls(CauseLabel(g->parts[0], g->parts[1])));
        char width[32];
        // The bar's width is a percent of the most frequent cause: 30 runs against 120 gives
        // "25.00".
        std::snprintf(width, sizeof width, "%.2f",
                      100.0 * static_cast<double>(g->tally.runs) / most);
        html += "<tr><td class=\"name\">" + name + "</td><td class=\"name\"><div class=\"bar\">" +
                "<div class=\"" + (cancelled ? "cancelled" : "failed") +
                "\" style=\"width:" + width + "%\"></div></div></td><td>" +
                GermanCount(g->tally.runs) + "</td><td>" +
                GermanPercent(static_cast<double>(g->tally.runs) / static_cast<double>(all)) +
                "</td></tr>\n";
    }
    return html + "</table>\n<p class=\"meta\">Anteil an allen Fehlern und Abbrüchen.</p>\n";
}

}  // namespace bw
