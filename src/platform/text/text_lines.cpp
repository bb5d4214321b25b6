/*
 * Builds the text lines that the console and a bench's rows write: a bracketed bar with its
 * percentage and the stage text after it, either unlimited or cut to a column count, plus UTF-8
 * character counting and the joining of a multi-line text into one line. Every byte that is not a
 * continuation byte (10xxxxxx) counts as one character, so width limits are kept in characters,
 * not bytes.
 */
#include "platform/text/text_lines.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"

namespace bw {
namespace {

constexpr int kBarWidth = 20;  // characters: one per 5 %
constexpr int kBarFrame = 8;   // "[" and "] 100 %"

std::string Bar(int position, int width) {
    const int pos = std::clamp(position, 0, 100);
    // Rounded down to whole cells: 43 % over 20 cells fills 43*20/100 = 8.
    const int filled = pos * width / 100;
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d %%", pos);
    return "[" + std::string(filled, '#') + std::string(width - filled, ' ') + percent;
}

}  // namespace

int Characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string FirstCharacters(const std::string& text, int n) {
    std::size_t end = 0;
    for (int seen = 0; end < text.size(); ++end) {
        // Stops on the lead byte of character n+1, so a cut never splits a multi-byte character; n
        // = 0 yields empty text.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return text.substr(0, end);
}

std::string BarLine(int position, const std::string& status) {
    std::string line = Bar(position, kBarWidth);
    if (!status.empty()) line += "  " + EscapeControls(status);
    return line;
}

std::string BarLine(int position, const std::string& status, int columns) {
    // The bar shrinks only below 28 columns; at 28 it keeps all 20 cells and room is -2, so no
    // stage text fits. The status is used unescaped here; TextRows::RowLine escapes it before the
    // call.
    const int bar = std::min(kBarWidth, columns - kBarFrame);
    std::string line = Bar(position, bar);
    const int room = columns - bar - kBarFrame - 2;  // after the two blanks
    if (status.empty() || room <= 0) return line;
    if (Characters(status) <= room) return line + "  " + status;
    // With 1 column of room only the ellipsis would fit, so the stage text is dropped; with 10
    // columns a 12-character text keeps its first 9 and ends in "…".
    return room < 2 ? line : line + "  " + FirstCharacters(status, room - 1) + "…";
}

std::string OneLine(const std::string& text) {
    std::string line;
    std::size_t start = 0;
    // The <= reads the piece after the last line break too; "Fehler\n\nPort" gives "Fehler Port",
    // and empty text yields empty.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty()) line += (line.empty() ? "" : " ") + piece;
        start = end + 1;
    }
    return line;
}

}  // namespace bw
