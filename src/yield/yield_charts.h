#pragma once
// The page's pictures: the runs per day as stacked bars in inline SVG (succeeded, failed,
// cancelled; on a calendar axis, so that a day without runs is a gap), the failures per day on
// their own scale, and the failures by cause as bars. Drawn from the summary alone.

#include <string>

#include "yield/yield_summary.h"

namespace bw {

std::string DailyChart(const YieldSummary& summary);
std::string DailyFailureChart(const YieldSummary& summary);
std::string CauseBars(const YieldSummary& summary);

}  // namespace bw
