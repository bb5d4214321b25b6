#pragma once
// The program's file version as the program uses it: four numbers, or why there are none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bw {

// The language code of German (Germany), the language of the program's texts and of its
// version resource on Windows.
constexpr std::uint16_t kVersionLanguageGerman = 1031;

struct ExecutableVersion {
    enum class State {
        kNone,        // the executable carries no version information
        kUnreadable,  // it carries some, but its file version cannot be read from it
        kRead,
    };
    State state = State::kNone;
    std::array<std::uint16_t, 4> numbers{};  // a.b.c.d when read; zeros otherwise
    std::uint16_t language = 0;              // the version information's language; 0: none named

    friend bool operator==(const ExecutableVersion&, const ExecutableVersion&) = default;
};

// The first `count` numbers in plain decimal with dots between them: "7.3" for two.
std::string DottedVersion(const ExecutableVersion& version, std::size_t count);

}  // namespace bw
