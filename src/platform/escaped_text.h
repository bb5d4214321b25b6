#pragma once
// Text that others wrote (a serial number as a device reports it, a value on the command line,
// a file name in a folder anybody may write to), made safe to show: its control characters
// would otherwise reach the terminal or a caption as they are, escape sequences included.

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// The text with every control character (C0, DEL and C1) and every byte that is not part of
// valid UTF-8 written as "\x1b" (a backslash, "x" and two lower-case hex digits); all else, a
// backslash included, stays as it is. Escaping escaped text changes nothing.
std::string EscapeControls(std::string_view text);

// The length of the valid UTF-8 sequence at `at` (1 to 4), 0 when the byte there starts none (a
// stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace bw
