// The user's state folder for the bench's run records: $XDG_STATE_HOME when it is an absolute
// path (the base directory rules ignore a relative one), else ~/.local/state; in it the folder
// "brennwerk", made for the user alone when missing.

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "linux_services.h"

namespace bw {
namespace {

std::optional<std::string> StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return std::string(home) + "/.local/state";
}

// Makes each missing folder of `path` (an absolute path) in turn; an existing one, a link to a
// folder included, is taken as it is.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> LinuxStateRunLog(const std::string& program) {
    const std::optional<std::string> home = StateHome();
    if (!home) return std::nullopt;
    const std::string folder = *home + "/" + program;
    if (!MakeFolders(folder)) return std::nullopt;
    return folder + "/runs.jsonl";
}

}  // namespace bw
