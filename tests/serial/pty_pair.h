#pragma once
// A pseudo-terminal pair: the test plays the far end on the master side while the code
// under test opens the slave as its serial device. No real serial port is touched.

#include <cstdint>
#include <string>
#include <vector>

namespace bw::test {

class PtyPair {
  public:
    PtyPair();  // fails the test (fatally, through ASSERT in the caller) if master() < 0
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    const std::string& slave_path() const { return slave_path_; }  // /dev/pts/N
    std::string device_name() const;                               // /dev/pts/N

    void Send(const std::vector<std::uint8_t>& bytes);  // to the slave's input
    // Reads what the slave wrote, waiting up to `ms` for `count` bytes.
    std::vector<std::uint8_t> Receive(std::size_t count, int ms = 2000);
    void CloseMaster();  // hangs the slave up, as an unplugged converter does

  private:
    int master_ = -1;
    std::string slave_path_;
};

// Polls `done` every millisecond (real time) for up to `ms`; true once it holds.
template <class Pred>
bool WaitFor(Pred done, int ms = 2000);

}  // namespace bw::test

#include <chrono>
#include <thread>

template <class Pred>
bool bw::test::WaitFor(Pred done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
