#include "stdio_file.h"

namespace bw {
namespace {

class FileSource : public ByteSource {
  public:
    FileSource(std::FILE* file, std::uint64_t max_size) : file_(file), max_size_(max_size) {}
    ~FileSource() override { std::fclose(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    int Next() override {
        // A file that grew after its size was checked ends at the bound all the same.
        if (delivered_ >= max_size_) return -1;
        if (next_ == filled_ && !Refill()) return -1;
        ++delivered_;
        return static_cast<unsigned char>(buffer_[next_++]);
    }

  private:
    // Read in blocks: a C run-time that locks its stream for every getc (the Windows one)
    // takes a good part of a second for a firmware file under emulation.
    bool Refill() {
        filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        next_ = 0;
        return filled_ > 0;
    }

    std::FILE* file_;
    std::uint64_t max_size_;
    std::uint64_t delivered_ = 0;
    char buffer_[16384];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> AdoptFile(std::FILE* file, std::uint64_t max_size) {
    return std::make_unique<FileSource>(file, max_size);
}

}  // namespace bw
