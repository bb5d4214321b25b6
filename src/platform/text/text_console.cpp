#include "platform/text/text_console.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"

namespace bw {
namespace {

constexpr int kBarWidth = 20;  // characters: one per 5 %
constexpr int kPercentPerLine = 10;
constexpr int kBarFrame = 8;  // "[" and "] 100 %"

// The characters of UTF-8 text (the stage texts hold umlauts), and its first `n` of them.
int Characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string FirstCharacters(const std::string& text, int n) {
    std::size_t end = 0;
    for (int seen = 0; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return text.substr(0, end);
}

std::string Bar(int position, int width) {
    const int pos = std::clamp(position, 0, 100);
    const int filled = pos * width / 100;
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d %%", pos);
    return "[" + std::string(filled, '#') + std::string(width - filled, ' ') + percent;
}

}  // namespace

TextConsole::TextConsole(std::ostream& out, std::ostream& err, bool terminal,
                         TextConsoleSettings settings)
    : out_(out),
      err_(err),
      terminal_(terminal),
      settings_(std::move(settings)),
      rows_(out, err,
            TextRowsSettings{terminal, settings_.width, settings_.quiet, settings_.hint}) {}

std::string TextConsole::BarLine(int position, const std::string& status) {
    std::string line = Bar(position, kBarWidth);
    if (!status.empty()) line += "  " + EscapeControls(status);
    return line;
}

std::string TextConsole::BarLine(int position, const std::string& status, int columns) {
    const int bar = std::min(kBarWidth, columns - kBarFrame);
    std::string line = Bar(position, bar);
    const int room = columns - bar - kBarFrame - 2;  // after the two blanks
    if (status.empty() || room <= 0) return line;
    if (Characters(status) <= room) return line + "  " + status;
    return room < 2 ? line : line + "  " + FirstCharacters(status, room - 1) + "…";
}

int TextConsole::Columns() const {
    return settings_.width ? settings_.width() : 0;
}

bool TextConsole::InPlace() const {
    const int columns = Columns();
    return terminal_ && (columns == 0 || columns >= kNarrowestBar);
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
    rows_.Detach();
    out_ << EscapeControls(text) << '\n' << std::flush;
}

void TextConsole::Caption(const std::string& caption) {
    if (!settings_.quiet) Line(caption);
}

void TextConsole::Status(const std::string& text) {
    if (text == status_) return;
    status_ = text;
    // Cleared after a failure: the box says what happened.
    if (!text.empty() && !settings_.quiet) Line(text);
}

void TextConsole::Progress(int position) {
    const int previous = position_;
    position_ = std::clamp(position, 0, 100);
    if (position_ < previous) {  // a new stage (or a failure): the old bar stays as it was
        decile_shown_ = 0;
        Finish();
    }
    if (position_ == 0 || (position_ == previous && bar_drawn_) || settings_.quiet) return;
    if (InPlace()) {
        // One column stays free: a line that fills the last one wraps on some terminals.
        const int columns = Columns();
        out_ << '\r'
             << (columns == 0 ? BarLine(position_, status_)
                              : BarLine(position_, status_, columns - 1))
             << "\x1b[K" << std::flush;
        bar_drawn_ = true;
        return;
    }
    if (bar_drawn_) Finish();  // the terminal became too narrow for it
    const int decile = position_ / kPercentPerLine;
    if (decile <= decile_shown_) return;
    decile_shown_ = decile;
    Line(BarLine(decile * kPercentPerLine, status_));
}

void TextConsole::Lamp(const std::string& name, bool on) {
    bool& lamp = lamps_[name == "Reset" ? 0 : 1];
    if (lamp == on) return;
    lamp = on;
    if (settings_.verbose) Line(name + (on ? ": ein" : ": aus"));
}

void TextConsole::Port(const std::string& name) {
    if (name == port_) return;
    port_ = name;
    if (!name.empty() && !settings_.quiet) Line("Port: " + name);
}

void TextConsole::Message(DialogKind kind, const std::string& caption, const std::string& text) {
    if (kind == DialogKind::Information) {
        Line(caption + ": " + OneLine(text));
        success_shown_ = true;
        return;
    }
    Finish();
    out_ << std::flush;
    err_ << EscapeControls(caption) << ": " << EscapeControls(OneLine(text)) << '\n';
    if (settings_.hint)
        if (const std::string hint = settings_.hint(text); !hint.empty())
            err_ << "Abhilfe: " << hint << '\n';
    err_ << std::flush;
    failure_shown_ = true;
}

void TextConsole::Bell() {
    if (terminal_) err_ << '\a' << std::flush;
}

}  // namespace bw
