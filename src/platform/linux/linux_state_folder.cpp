// The user's state folder for the bench's run records: $XDG_STATE_HOME when it is an absolute
// path (the base directory rules ignore a relative one), else ~/.local/state; in it the folder
// "brennwerk", made for the user alone when missing. A state home may be shared (a bench PC's
// common folder): the folder and its file are taken only when they are the user's alone, so
// that nobody else reads the records, forges one, or has them written where a link points.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Makes each missing folder of `path` (an absolute path) in turn; an existing one above the
// last is taken as it is (a link to a folder included).
WriteRefusal MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return WriteRefusalOf(errno);
        if (slash == std::string::npos) return WriteRefusal::kNone;
    }
}

// The user's alone: not a link, of the kind expected, owned by the user, writable by nobody else.
WriteRefusal OwnOnly(const std::string& path, bool folder) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return WriteRefusalOf(errno);
    if (S_ISLNK(st.st_mode)) return WriteRefusal::kLink;
    if (folder && !S_ISDIR(st.st_mode)) return WriteRefusal::kNotRegular;
    if (!folder && !S_ISREG(st.st_mode)) return WriteRefusal::kNotRegular;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return WriteRefusal::kNotOwn;
    return WriteRefusal::kNone;
}

}  // namespace

StateLog LinuxStateRunLog(const char* name) {
    const std::optional<std::string> home = StateHome();
    if (!home) return {"", "", WriteRefusal::kNoPlace};
    StateLog log{*home + "/" + name, "", WriteRefusal::kNone};
    log.refusal = MakeFolders(log.folder);
    if (log.refusal == WriteRefusal::kNone) log.refusal = OwnOnly(log.folder, true);
    const std::string file = log.folder + "/runs.jsonl";
    // Made here when missing, for the user alone; never opened when something else is there.
    struct stat st {};
    if (log.refusal == WriteRefusal::kNone && lstat(file.c_str(), &st) != 0 && errno == ENOENT) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) log.refusal = WriteRefusalOf(errno);
        if (fd >= 0) close(fd);
    }
    if (log.refusal == WriteRefusal::kNone) log.refusal = OwnOnly(file, false);
    if (log.refusal == WriteRefusal::kNone) log.file = file;
    return log;
}

}  // namespace bw
