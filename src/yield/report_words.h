#pragma once
// The figures and names of a summary as both its reports spell them, in German: counts with a
// thousands point, the yield with a decimal comma, durations in minutes and seconds, and the
// causes by their code with a few words each.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

std::string GermanCount(std::uint64_t count);                // "1.000.000"
std::string GermanPercent(std::optional<double> share);      // "96,5 %"; "-" for nothing
std::string MinutesSeconds(std::optional<std::int64_t> ms);  // "1:54"; "-" for nothing
// A cause: "line_error: Leitungsfehler (Kabel zur Platine)" for a known code, the code itself
// for another, and by the result for a record without a code (older versions). As read from
// the file: not yet escaped.
std::string CauseLabel(std::string_view code, std::string_view result);
// Whether a cause is a success, which the reports leave out of the failures.
bool IsSuccessCause(std::string_view code, std::string_view result);

}  // namespace bw
