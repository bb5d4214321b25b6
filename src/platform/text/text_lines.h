#pragma once
// The lines the terminal face writes: the progress bar with its stage text, a box's text on one
// line. Shared by the single run's lines and a bench's block.

#include <string>

namespace bw {

// The characters of UTF-8 text (the stage texts hold umlauts), and its first `n` of them.
int Characters(const std::string& text);
std::string FirstCharacters(const std::string& text, int n);

// "[########            ]  40 %  Code-Flash programmieren"
std::string BarLine(int position, const std::string& status);
// The same, at most `columns` characters wide: the stage text shortened first, then the bar.
// Below kNarrowestBar columns no bar fits; the progress then comes as whole lines.
std::string BarLine(int position, const std::string& status, int columns);
inline constexpr int kNarrowestBar = 20;
// A box's text on one line: its lines joined by a blank, empty lines left out.
std::string OneLine(const std::string& text);

}  // namespace bw
