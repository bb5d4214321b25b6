#include "platform/text/text_rows.h"

#include <algorithm>

#include "platform/escaped_text.h"
#include "platform/text/text_lines.h"

namespace bw {
namespace {

constexpr int kPercentPerLine = 10;

}  // namespace

TextRows::TextRows(std::ostream& out, std::ostream& err, TextRowsSettings settings)
    : out_(out), err_(err), settings_(std::move(settings)) {}

std::string TextRows::Fitted(const std::string& text, int columns) {
    if (columns <= 0 || Characters(text) <= columns) return text;
    return FirstCharacters(text, columns - 1) + "…";
}

std::string TextRows::RowLine(const std::string& title, int position, const std::string& stage,
                              int columns) {
    const std::string head = EscapeControls(title) + "  ";
    const int room = columns == 0 ? 0 : columns - Characters(head);
    if (columns != 0 && room < kNarrowestBar) return Fitted(head, columns);
    return head + (columns == 0 ? BarLine(position, stage)
                                : BarLine(position, EscapeControls(stage), room));
}

int TextRows::Width() const {
    return settings_.width ? settings_.width() : 0;
}

bool TextRows::InPlace() const {
    const int width = Width();
    return settings_.in_place && !settings_.quiet && (width == 0 || width > kNarrowestBar);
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
    Row fresh;  // a new run on the row: only its port stays
    fresh.port = r.port;
    fresh.title = title;
    r = std::move(fresh);
    Changed(r, "");
}

void TextRows::Stage(const std::string& row, const std::string& text) {
    Row& r = Find(row);
    if (text == r.stage || text.empty() || r.ended) return;
    r.stage = text;
    Changed(r, OneLine(text));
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
        line = BarLine(decile * kPercentPerLine, "");
    }
    if (r.position != previous) Changed(r, line);
}

void TextRows::Elapsed(const std::string& row, const std::string& text) {
    Row& r = Find(row);
    if (r.elapsed == text) return;
    r.elapsed = text;
    if (InPlace()) Redraw();
}

void TextRows::Outcome(const std::string& row, Ending ending, const std::string& text) {
    Row& r = Find(row);
    r.ended = true;
    r.ending = ending;
    r.stage = text;
    if (InPlace()) return Redraw();
    if (ending != Ending::kFailed) return Changed(r, Shown(r, 0));
    // A failure once, on the error stream, with what to do.
    err_ << EscapeControls(r.title) << ": " << EscapeControls(Shown(r, 0)) << '\n';
    if (settings_.hint)
        if (const std::string hint = settings_.hint(text); !hint.empty())
            err_ << "Abhilfe: " << hint << '\n';
    err_ << std::flush;
}

void TextRows::Remedies() {
    if (!InPlace() || !settings_.hint) return;
    for (const Row& r : rows_) {
        if (!r.ended || r.ending != Ending::kFailed) continue;
        const std::string hint = settings_.hint(r.stage);
        if (hint.empty()) continue;
        err_ << "Abhilfe (" << EscapeControls(r.title) << "): " << hint << '\n';
    }
    err_ << std::flush;
    Detach();
}

void TextRows::Note(const std::string& text) {
    Detach();
    // On a terminal the line may hold what the terminal echoed there ("^C"): cleared first.
    if (settings_.in_place) out_ << "\r\x1b[K";
    out_ << EscapeControls(text) << '\n' << std::flush;
}

std::string TextRows::Shown(const Row& r, int columns) const {
    std::string text = OneLine(r.stage);
    if (r.ended && r.ending == Ending::kFailed) text = "Fehler: " + text;
    if (r.ended && r.ending == Ending::kCancelled) text = text.empty() ? "abgebrochen" : text;
    if (!r.elapsed.empty() && r.ended) text += "  (" + r.elapsed + ")";
    return Fitted(EscapeControls(text), columns);
}

void TextRows::Changed(Row& r, const std::string& pipe_line) {
    if (InPlace()) return Redraw();
    Piped(r, pipe_line);
}

// Into a pipe a success says what the run's last line said already; quiet, only failures.
void TextRows::Piped(Row& r, const std::string& line) {
    if (settings_.quiet || line.empty() || line == r.piped) return;
    r.piped = line;
    out_ << EscapeControls(r.title) << ": " << EscapeControls(line) << '\n' << std::flush;
}

void TextRows::Redraw() {
    const int width = Width();
    // One column stays free: a line that fills the last one wraps on some terminals.
    const int columns = width == 0 ? 0 : width - 1;
    if (drawn_ > 0 && width != drawn_width_) {
        // Resized: some terminals rewrap the lines drawn before and some do not, so where the
        // block now begins is not known. The screen is cleared and the block drawn at its top.
        out_ << "\x1b[H\x1b[J";
    } else if (drawn_ > 0) {
        // Each line was drawn narrower than the terminal: it took one line of it.
        out_ << "\x1b[" << drawn_ << 'F';
    }
    for (const Row& r : rows_) {
        const std::string head = EscapeControls(r.title) + "  ";
        const std::string stage = r.elapsed.empty() ? r.stage : r.elapsed + "  " + r.stage;
        const std::string line = r.ended ? Fitted(head + Shown(r, 0), columns)
                                         : RowLine(r.title, r.position, stage, columns);
        out_ << line << "\x1b[K\n";
    }
    out_ << std::flush;
    drawn_ = static_cast<int>(rows_.size());
    drawn_width_ = width;
}

}  // namespace bw
