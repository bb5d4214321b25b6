/*
 * Reports a run's progress on text streams, with plain lines and the bar on `out` and failure
 * boxes on `err`. Every line goes through Line, which first ends an in-place bar with Finish and
 * tells rows_ to Detach, so a line never lands on top of a bar redrawn with '\r'. On a terminal
 * that is wide enough, Progress redraws the bar in place; otherwise it writes one line for each
 * ten percent. Status, Port and Lamp write only when their value changes.
 */
#include "platform/text/text_console.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"
#include "platform/text/text_lines.h"

namespace bw {
namespace {

// Without an in-place bar, position 37 gives decile 3, which is written as a 30 percent bar.
constexpr int kPercentPerLine = 10;

}  // namespace

TextConsole::TextConsole(std::ostream& out, std::ostream& err, bool terminal,
                         TextConsoleSettings settings)
    : out_(out),
      err_(err),
      terminal_(terminal),
      settings_(std::move(settings)),
      rows_(out, err,
            TextRowsSettings{terminal, settings_.width, settings_.quiet, settings_.hint}) {}

int TextConsole::Columns() const {
    return settings_.width ? settings_.width() : 0;
}

bool TextConsole::InPlace() const {
    const int columns = Columns();
    // A width of 0 means the width is unknown, and the bar is then drawn uncut.
    return terminal_ && (columns == 0 || columns >= kNarrowestBar);
}

// Ends an in-place bar with a newline so that the next output starts on a fresh line. It does
// nothing when no bar is on screen.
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
    // When the position drops, for example from 100 to 5, the decile count resets so that the new
    // stage's lines are written again.
    if (position_ < previous) {  // a new stage (or a failure): the old bar stays as it was
        decile_shown_ = 0;
        Finish();
    }
    // Position 0 draws nothing, and an unchanged position is not redrawn once its bar is shown.
    if (position_ == 0 || (position_ == previous && bar_drawn_) || settings_.quiet) return;
    if (InPlace()) {
        // One column stays free: a line that fills the last one wraps on some terminals.
        const int columns = Columns();
        // "\x1b[K" erases the rest of the line, which removes what a longer earlier bar left
        // behind.
        out_ << '\r'
             << (columns == 0 ? BarLine(position_, status_)
                              : BarLine(position_, status_, columns - 1))
             << "\x1b[K" << std::flush;
        bar_drawn_ = true;
        return;
    }
    if (bar_drawn_) Finish();  // the terminal became too narrow for it
    const int decile = position_ / kPercentPerLine;
    // When decile 3 has been shown, position 38 writes nothing, while 41 writes a 40 percent line.
    if (decile <= decile_shown_) return;
    decile_shown_ = decile;
    Line(BarLine(decile * kPercentPerLine, status_));
}

void TextConsole::Lamp(const std::string& name, bool on) {
    // "Reset" uses slot 0, and every other name shares slot 1.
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
    // Flushes `out` first, so that lines already written appear before the error when both streams
    // reach one terminal.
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
