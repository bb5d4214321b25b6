#pragma once
// A bench's rows on a terminal or a pipe: one line per converter, begun with its port and
// serial number. On a terminal the rows stand as a block that is redrawn in place, every line
// cut to the terminal's width so that none wraps; into a pipe (or a terminal too narrow for a
// bar) each change worth a line comes as a whole line (the stage, each tenth of the progress,
// the outcome), so that lines of several converters never run into each other. A failure is
// said once, on the error stream, with what to do.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bw {

struct TextRowsSettings {
    // `in_place`: `out` is a terminal, so the block can be redrawn.
    bool in_place = false;
    // The terminal's columns now (0: unknown).
    std::function<int()> width;
    // Only the failures (and what the caller writes itself): for scripts.
    bool quiet = false;
    // One line on what to do after a failure's text (empty: none).
    std::function<std::string(const std::string& text)> hint;
};

class TextRows {
  public:
    enum class Ending { kSucceeded, kFailed, kCancelled };

    TextRows(std::ostream& out, std::ostream& err, TextRowsSettings settings);

    void Title(const std::string& row, const std::string& title);  // "ttyUSB0  A6008isP"
    void Stage(const std::string& row, const std::string& text);
    void Progress(const std::string& row, int position);
    void Elapsed(const std::string& row, const std::string& text);  // "1:05"
    // The run's outcome and the text that ended it.
    void Outcome(const std::string& row, Ending ending, const std::string& text);
    // A line of the bench's own below the block (the summary, the keys): the block stays as
    // drawn, the next drawing begins a new one.
    void Note(const std::string& text);
    // The failures' remedies, on the error stream, once the block is complete (a terminal).
    void Remedies();
    // Something else was written below the block: the next drawing begins a new block.
    void Detach() { drawn_ = 0; }

    // "ttyUSB0  A6008isP  [####      ]  20 %  Code-Flash programmieren", within `columns`
    // characters (0: no limit).
    static std::string RowLine(const std::string& title, int position, const std::string& stage,
                               int columns);
    // `text` cut to at most `columns` characters (0: no limit), "…" marking the cut.
    static std::string Fitted(const std::string& text, int columns);

  private:
    struct Row {
        std::string port;
        std::string title;
        std::string stage;
        std::string elapsed;
        int position = 0;
        int decile_shown = 0;
        bool ended = false;
        Ending ending = Ending::kSucceeded;
        std::string piped;  // the row's last line into a pipe
    };
    Row& Find(const std::string& row);
    std::string Shown(const Row& r, int columns) const;
    void Changed(Row& r, const std::string& pipe_line);
    void Piped(Row& r, const std::string& line);
    void Redraw();
    bool InPlace() const;
    int Width() const;

    std::ostream& out_;
    std::ostream& err_;
    TextRowsSettings settings_;
    std::vector<Row> rows_;
    int drawn_ = 0;        // lines of the block on the terminal now
    int drawn_width_ = 0;  // the width they were drawn at
};

}  // namespace bw
