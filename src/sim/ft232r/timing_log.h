#pragma once
// What happened on the board's side of the emulated converter, when, as JSON lines: "t" is
// the monotonic clock in milliseconds (the same clock every process in the machine reads),
// "ev" names the event. Lets a test bench measure the margins the real PC path leaves.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace bw::sim {

class TimingLog {
  public:
    // Without a stream every event is dropped.
    explicit TimingLog(std::ostream* out = nullptr) : out_(out) {}

    // One line with "t" and "ev" first, then `fields`.
    void Add(double t, const char* ev, const nlohmann::ordered_json& fields = {});

  private:
    std::ostream* out_;
};

}  // namespace bw::sim
