#include "platform/text/text_console.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"

namespace bw {
namespace {

constexpr int kBarWidth = 20;  // characters: one per 5 %
constexpr int kPercentPerLine = 10;

}  // namespace

TextConsole::TextConsole(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {}

std::string TextConsole::BarLine(int position, const std::string& status) {
    const int pos = std::clamp(position, 0, 100);
    const int filled = pos * kBarWidth / 100;
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d %%", pos);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ');
    line += percent;
    if (!status.empty()) line += "  " + EscapeControls(status);
    return line;
}

std::string TextConsole::OneLine(const std::string& text) {
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty()) line += (line.empty() ? "" : " ") + piece;
        start = end + 1;
    }
    return line;
}

void TextConsole::Finish() {
    if (!bar_drawn_) return;
    out_ << '\n' << std::flush;
    bar_drawn_ = false;
}

void TextConsole::Line(const std::string& text) {
    Finish();
    out_ << EscapeControls(text) << '\n' << std::flush;
}

void TextConsole::Caption(const std::string& caption) {
    Line(caption);
}

void TextConsole::Status(const std::string& text) {
    if (text == status_) return;
    status_ = text;
    if (!text.empty()) Line(text);  // cleared after a failure: the box says what happened
}

void TextConsole::Progress(int position) {
    const int previous = position_;
    position_ = std::clamp(position, 0, 100);
    if (position_ < previous) {  // a new stage (or a failure): the old bar stays as it was
        decile_shown_ = 0;
        Finish();
    }
    if (position_ == 0 || (position_ == previous && bar_drawn_)) return;
    if (terminal_) {
        out_ << '\r' << BarLine(position_, status_) << "\x1b[K" << std::flush;
        bar_drawn_ = true;
        return;
    }
    const int decile = position_ / kPercentPerLine;
    if (decile <= decile_shown_) return;
    decile_shown_ = decile;
    Line(BarLine(decile * kPercentPerLine, status_));
}

void TextConsole::Lamp(const std::string& name, bool on) {
    bool& lamp = lamps_[name == "Reset" ? 0 : 1];
    if (lamp == on) return;
    lamp = on;
    Line(name + (on ? ": ein" : ": aus"));
}

void TextConsole::Port(const std::string& name) {
    if (name == port_) return;
    port_ = name;
    if (!name.empty()) Line("Port: " + name);
}

void TextConsole::Message(DialogKind kind, const std::string& caption, const std::string& text) {
    Finish();
    out_ << std::flush;
    err_ << EscapeControls(caption) << ": " << EscapeControls(OneLine(text)) << '\n' << std::flush;
    if (kind == DialogKind::Information)
        success_shown_ = true;
    else
        failure_shown_ = true;
}

void TextConsole::Bell() {
    if (terminal_) err_ << '\a' << std::flush;
}

}  // namespace bw
