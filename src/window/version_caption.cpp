#include <cstdio>
#include <vector>

#include "options/program_options.h"
#include "platform/escaped_text.h"
#include "platform/system_api.h"
#include "window/main_form.h"
#include "window/program_state.h"

namespace bw {

namespace {

constexpr sys::DWORD kMaxPath = 260;  // a directory of at most 259 characters and the zero

// The file version's first two numbers as "a.b"; "0.0" when the record cannot be read.
std::string ReadVersionText(const std::string& exe_path, sys::DWORD size, sys::DWORD handle) {
    std::vector<std::uint8_t> block(size);
    unsigned first = 0, second = 0;
    void* info = nullptr;
    sys::UINT info_size = 0;
    if (sys::GetFileVersionInfoA(exe_path.c_str(), handle, size, block.data()) &&
        sys::VerQueryValueA(block.data(), "\\", &info, &info_size) && info &&
        info_size >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
        first = fixed->dwFileVersionMS >> 16;
        second = fixed->dwFileVersionMS & 0xFFFF;
    }
    char text[12];
    std::snprintf(text, sizeof text, "%u.%u", first, second);
    return text;
}

// With --serial or --port the caption names the chosen converter: " – A6008isP" (an en dash
// between blanks), the serial number first when both are given; their control characters
// shown escaped.
std::string ConverterChoiceSuffix(const ProgramOptions& options) {
    std::string suffix;
    for (const auto* value : {&options.serial, &options.port})
        if (*value) suffix += " \u2013 " + EscapeControls(**value);
    return suffix;
}

}  // namespace

void ShowVersionCaption(MainWindow& form) {
    const std::string exe_path = sys::ProcessArgumentZero();
    sys::DWORD handle = 0;
    const sys::DWORD size = sys::GetFileVersionInfoSizeA(exe_path.c_str(), &handle);
    form.VersionText = size > 0 ? ReadVersionText(exe_path, size, handle) : "";

    char caption[300];
    std::snprintf(caption, sizeof caption, "Brennwerk v%s", form.VersionText.c_str());
    form.SetCaption(caption + ConverterChoiceSuffix(form.Options));

    char directory[kMaxPath];
    const sys::DWORD length = sys::GetCurrentDirectoryA(kMaxPath, directory);
    form.ProgramDirectory = (length > 0 && length < kMaxPath) ? std::string(directory, length) : "";
}

}  // namespace bw
