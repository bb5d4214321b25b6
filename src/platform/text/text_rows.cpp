#include "platform/text/text_rows.h"

#include <algorithm>

#include "platform/escaped_text.h"
#include "platform/text/text_console.h"

namespace bw {
namespace {

constexpr int kPercentPerLine = 10;

}  // namespace

TextRows::TextRows(std::ostream& out, bool in_place, std::function<int()> width)
    : out_(out), in_place_(in_place), width_(std::move(width)) {}

std::string TextRows::RowLine(const std::string& title, int position, const std::string& stage,
                              int columns) {
    const std::string head = EscapeControls(title) + "  ";
    const int room = columns == 0 ? 0 : columns - static_cast<int>(head.size());
    if (columns != 0 && room < TextConsole::kNarrowestBar) return head.substr(0, columns);
    return head + (columns == 0 ? TextConsole::BarLine(position, stage)
                                : TextConsole::BarLine(position, EscapeControls(stage), room));
}

TextRows::Row& TextRows::Find(const std::string& row) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.port == row; });
    if (it != rows_.end()) return *it;
    Row fresh;
    fresh.port = row;
    fresh.title = row;
    rows_.push_back(fresh);
    return rows_.back();
}

void TextRows::Title(const std::string& row, const std::string& title) {
    Row& r = Find(row);
    r.title = title;
    r.position = 0;
    r.decile_shown = 0;
    r.ended = false;
    r.failed = false;
    r.stage.clear();
    Changed(r, "");
}

void TextRows::Stage(const std::string& row, const std::string& text) {
    Row& r = Find(row);
    if (text == r.stage || text.empty()) return;
    r.stage = text;
    Changed(r, TextConsole::OneLine(text));
}

void TextRows::Progress(const std::string& row, int position) {
    Row& r = Find(row);
    const int previous = r.position;
    r.position = std::clamp(position, 0, 100);
    if (r.position < previous) r.decile_shown = 0;  // a new stage
    const int decile = r.position / kPercentPerLine;
    std::string line;
    if (decile > r.decile_shown) {
        r.decile_shown = decile;
        line = TextConsole::BarLine(decile * kPercentPerLine, "");
    }
    if (r.position != previous) Changed(r, line);
}

void TextRows::Outcome(const std::string& row, bool failed) {
    Row& r = Find(row);
    r.ended = true;
    r.failed = failed;
    Changed(r, Shown(r));
}

std::string TextRows::Shown(const Row& r) const {
    const std::string text = TextConsole::OneLine(r.stage);
    return r.failed ? "Fehler: " + text : text;
}

void TextRows::Changed(Row& r, const std::string& pipe_line) {
    if (in_place_) {
        Redraw();
        return;
    }
    // A success says what the run's last line said already.
    if (pipe_line.empty() || pipe_line == r.piped) return;
    r.piped = pipe_line;
    out_ << EscapeControls(r.title) << ": " << EscapeControls(pipe_line) << '\n' << std::flush;
}

void TextRows::Redraw() {
    const int width = width_ ? width_() : 0;
    // One column stays free: a line that fills the last one wraps on some terminals.
    const int columns = width == 0 ? 0 : width - 1;
    if (drawn_ > 0) out_ << "\x1b[" << drawn_ << 'F';
    for (const Row& r : rows_) {
        std::string line = r.ended ? EscapeControls(r.title) + "  " + EscapeControls(Shown(r))
                                   : RowLine(r.title, r.position, r.stage, columns);
        out_ << line << "\x1b[K\n";
    }
    out_ << std::flush;
    drawn_ = static_cast<int>(rows_.size());
}

}  // namespace bw
