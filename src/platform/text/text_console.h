#pragma once
// What the window would show, written as lines for a terminal or a pipe: the caption, each
// stage text, the lamps (when asked for), the port found, the progress (a bar redrawn in place
// on a terminal, one line per 10 % otherwise) and each message box: the success on the output
// stream, where a log of the run keeps it, failures on the error stream with a hint. Control
// characters in what is shown (a serial number or an option's value in the caption) are
// written escaped ("\x1b"): no escape sequence reaches the terminal.

#include <functional>
#include <ostream>
#include <string>

#include "platform/observer.h"
#include "platform/text/text_rows.h"

namespace bw {

struct TextConsoleSettings {
    bool verbose = false;  // the lamps' lines too ("Reset: ein", ...)
    bool quiet = false;    // only the verdict and the errors (and a bench's summary)
    // The terminal's width in columns now (0: unknown); the bar drawn in place is cut to it.
    std::function<int()> width;
    // One line on what to do after an error box's text (empty: none), by the box's text.
    std::function<std::string(const std::string& text)> hint;
};

class TextConsole {
  public:
    // `terminal`: `out` is a terminal, so the bar can be redrawn in place.
    TextConsole(std::ostream& out, std::ostream& err, bool terminal,
                TextConsoleSettings settings = {});

    void Caption(const std::string& caption);  // the window is shown
    void Status(const std::string& text);      // the stage text
    void Progress(int position);               // 0 to 100
    void Lamp(const std::string& name, bool on);
    void Port(const std::string& name);  // the port list's selection
    void Message(DialogKind kind, const std::string& caption, const std::string& text);
    void Bell();
    // Ends a bar drawn in place, so that what follows starts on a line of its own.
    void Finish();

    // A bench's rows (one per converter), below what was written before them.
    TextRows& Rows() { return rows_; }

    bool FailureShown() const { return failure_shown_; }
    bool SuccessShown() const { return success_shown_; }

  private:
    void Line(const std::string& text);
    int Columns() const;
    bool InPlace() const;  // the bar redrawn in place (a terminal wide enough for it)

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    TextConsoleSettings settings_;
    std::string status_;
    std::string port_;
    int position_ = 0;
    int decile_shown_ = 0;    // pipe: the last tenth written as a line
    bool bar_drawn_ = false;  // terminal: a bar stands on the current line, not yet ended
    bool lamps_[2] = {false, false};
    bool failure_shown_ = false;
    bool success_shown_ = false;
    TextRows rows_;
};

}  // namespace bw
