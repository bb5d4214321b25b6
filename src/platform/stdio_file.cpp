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
        int c = std::getc(file_);
        if (c == EOF) return -1;
        ++delivered_;
        return c;
    }

  private:
    std::FILE* file_;
    std::uint64_t max_size_;
    std::uint64_t delivered_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> AdoptFile(std::FILE* file, std::uint64_t max_size) {
    return std::make_unique<FileSource>(file, max_size);
}

}  // namespace bw
