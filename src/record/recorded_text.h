#pragma once
// How a record keeps texts that others wrote (a serial number as a device reports it, a path, a
// message quoting either), so that the line stays valid UTF-8, a reader of it sees no control
// character raw, and the exact bytes can still be recovered.

#include <string>
#include <string_view>

namespace bw {

// `text` with every byte that is not part of valid UTF-8 written as "\xHH" (a backslash, "x"
// and two lower-case hex digits), and a backslash that would read as the start of such an
// escape written as "\x5c": replacing every "\xHH" of the result by the byte HH gives `text`
// back. Everything else, other backslashes included ("C:\Flash"), stays as it is.
std::string RecordedText(std::string_view text);

// A JSON line with DEL, the C1 controls (U+0080 to U+009F), U+2028 and U+2029 written as JSON
// "\u" escapes: JSON allows them raw, but a terminal acts on C1 controls and some readers take
// U+2028 and U+2029 for line ends. They can only stand inside strings, which keeps the escape
// valid.
std::string EscapeInvisibles(std::string_view json_line);

}  // namespace bw
