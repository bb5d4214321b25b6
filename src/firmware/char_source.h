#pragma once
// Where the S-record reader takes its characters from: the firmware file in the program, a
// string in tests, fuzzing and benchmarks.

#include <cstddef>
#include <string_view>

namespace bw {

class CharSource {
  public:
    static constexpr int kEnd = -1;
    virtual ~CharSource() = default;
    // The next byte (0..255), or kEnd once the text has ended.
    virtual int Next() = 0;
};

// Characters from memory, delivered as they are (no text-mode translation).
class MemoryCharSource : public CharSource {
  public:
    explicit MemoryCharSource(std::string_view text) : text_(text) {}
    int Next() override {
        if (pos_ >= text_.size()) return kEnd;
        return static_cast<unsigned char>(text_[pos_++]);
    }
    // How many characters have been taken so far.
    std::size_t Position() const { return pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace bw
