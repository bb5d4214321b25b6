#pragma once
// Dates of the proleptic Gregorian calendar as day counts since 1970-01-01, both ways, without
// the C library's time zone machinery (records and reports are in UTC).

#include <cstdint>

namespace bw {

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

CivilDate CivilFromDays(std::int64_t days);
std::int64_t DaysFromCivil(const CivilDate& date);

}  // namespace bw
