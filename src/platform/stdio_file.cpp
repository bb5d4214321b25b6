#include "stdio_file.h"

#include <cstdio>

namespace bw {
namespace {

class FileSource : public ByteSource {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    ~FileSource() override { std::fclose(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    int Next() override {
        int c = std::getc(file_);
        return c == EOF ? -1 : c;
    }

  private:
    std::FILE* file_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenBinaryFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    return std::make_unique<FileSource>(file);
}

}  // namespace bw
