/*
 * Opens files through the installed file service and wraps byte sources in a text-mode reader that
 * drops carriage returns and stops at the first 0x1A or at the end of input. Without a file
 * service, every open is refused as kCannotOpen and the path separator is a backslash.
 */
#include "file_reading.h"

#include "platform.h"

namespace bw {
namespace {

class TextModeFile : public TextFile {
  public:
    explicit TextModeFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
    int GetChar() override {
        while (!ended_) {
            int c = source_->Next();
            // A carriage return is skipped rather than returned, so the bytes a, CR, LF, b read as
            // a, LF, b.
            if (c == '\r') continue;
            if (c < 0 || c == 0x1A) break;
            return c;
        }
        ended_ = true;  // the end stays the end, also after a 0x1A
        return -1;
    }

  private:
    std::unique_ptr<ByteSource> source_;
    bool ended_ = false;
};

class BytesSource : public ByteSource {
  public:
    explicit BytesSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // Bytes come back widened to 0 through 255, so -1 can only mean the end.
    int Next() override { return next_ < bytes_.size() ? bytes_[next_++] : -1; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileRefusal* refusal) {
    Files* files = Services().files;
    OpenedFile opened = files ? files->Open(path) : OpenedFile{nullptr, FileRefusal::kCannotOpen};
    // The refusal is passed on whether or not the open succeeded.
    if (refusal) *refusal = opened.refusal;
    return std::move(opened.source);
}

std::unique_ptr<TextFile> OpenTextFile(const std::string& path, FileRefusal* refusal) {
    std::unique_ptr<ByteSource> source = OpenForReading(path, refusal);
    if (!source) return nullptr;
    return std::make_unique<TextModeFile>(std::move(source));
}

std::vector<std::uint8_t> ReadAll(ByteSource& source) {
    std::vector<std::uint8_t> bytes;
    for (int b = source.Next(); b >= 0; b = source.Next())
        bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

std::unique_ptr<TextFile> TextModeOf(const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<TextModeFile>(std::make_unique<BytesSource>(bytes));
}

char PathSeparator() {
    Files* files = Services().files;
    return files ? files->PathSeparator() : '\\';
}

}  // namespace bw
