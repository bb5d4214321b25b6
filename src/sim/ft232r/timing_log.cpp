/*
 * Writes each event as one flushed JSON line: time rounded to three decimals (1.23456 becomes
 * 1.235), then the caller's object fields.
 */
#include "sim/ft232r/timing_log.h"

#include <cmath>

namespace bw::sim {

void TimingLog::Add(double t, const char* ev, const nlohmann::ordered_json& fields) {
    if (!out_) return;
    nlohmann::ordered_json line;
    line["t"] = std::round(t * 1000.0) / 1000.0;
    line["ev"] = ev;
    if (fields.is_object())
        for (const auto& item : fields.items()) line[item.key()] = item.value();
    *out_ << line.dump() << '\n' << std::flush;
}

}  // namespace bw::sim
