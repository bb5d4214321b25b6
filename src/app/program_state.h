#pragma once
#include <string>

namespace bw {

// The working directory recorded while the window was constructed (at most 259 characters).
extern std::string ProgramDirectory;
// The version shown in the caption ("7.3"), or empty.
extern std::string VersionText;

void ShowVersionCaption();

}  // namespace bw
