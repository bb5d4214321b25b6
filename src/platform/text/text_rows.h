#pragma once
// A bench's rows on a terminal or a pipe: one line per converter, begun with its port and
// serial number. On a terminal the rows stand as a block that is redrawn in place; into a pipe
// each change worth a line comes as a whole line (the stage, each tenth of the progress, the
// outcome), so that lines of several converters never run into each other.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bw {

class TextRows {
  public:
    // `in_place`: redraw the block (a terminal); `width`: the terminal's columns (0: unknown).
    TextRows(std::ostream& out, bool in_place, std::function<int()> width);

    void Title(const std::string& row, const std::string& title);  // "ttyUSB0  A6008isP"
    void Stage(const std::string& row, const std::string& text);
    void Progress(const std::string& row, int position);
    // The run's outcome: the row's last text, as a failure or a success.
    void Outcome(const std::string& row, bool failed);
    // Something else was written below the block: the next drawing begins a new block.
    void Detach() { drawn_ = 0; }

    // "ttyUSB0  A6008isP  [####      ]  20 %  Code-Flash programmieren", within `columns`
    // (0: no limit).
    static std::string RowLine(const std::string& title, int position, const std::string& stage,
                               int columns);

  private:
    struct Row {
        std::string port;
        std::string title;
        std::string stage;
        int position = 0;
        int decile_shown = 0;
        bool ended = false;
        bool failed = false;
        std::string piped;  // the row's last line into a pipe
    };
    Row& Find(const std::string& row);
    std::string Shown(const Row& r) const;
    void Changed(Row& r, const std::string& pipe_line);
    void Redraw();

    std::ostream& out_;
    bool in_place_;
    std::function<int()> width_;
    std::vector<Row> rows_;
    int drawn_ = 0;  // lines of the block on the terminal now
};

}  // namespace bw
