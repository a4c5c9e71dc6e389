/*
 * Names the temporary files of the atomic save and removes the ones an interrupted save left
 * behind. SaveTempName builds a name, and IsSaveLeftoverName parses one back by checking the
 * target, the ".tmp" infix, an optional writer id and the number in turn. RemoveSaveLeftovers
 * lists the target's folder and keeps only regular files whose names parse. It unlinks those whose
 * writer is gone or that are old.
 */
#include "platform/SaveLeftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/FileSystem.h"

namespace fs1251 {

namespace {
constexpr std::string_view kTempInfix = ".tmp";
constexpr std::size_t kMaxDigits = 9;  // kSaveTempNumberLimit - 1 has nine
constexpr std::size_t kMaxPidDigits = 10;
}  // namespace

std::string SaveTempName(std::string_view path, std::uint64_t number) {
    // The number is reduced modulo the limit so it never has more than nine digits and the parser
    // accepts it back; for example 1234567890 becomes 234567890.
    return std::string(path) + std::string(kTempInfix) + std::to_string(::getpid()) + "-" +
           std::to_string(number % kSaveTempNumberLimit);
}

namespace {
// 1 to maxDigits digits without a leading zero ("0" itself allowed).
bool IsNumber(std::string_view digits, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits || (digits.size() > 1 && digits.front() == '0')) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

bool IsSaveLeftoverName(std::string_view entry, std::string_view target, long* writer) {
    if (target.empty() || entry.size() <= target.size() + kTempInfix.size()) return false;
    if (entry.substr(0, target.size()) != target) return false;
    entry.remove_prefix(target.size());
    if (entry.substr(0, kTempInfix.size()) != kTempInfix) return false;
    entry.remove_prefix(kTempInfix.size());
    long id = 0;
    // With a dash, the part before it must be a process id: for target "a" the entry "a.tmp42-7"
    // gives id 42 and leaves "7". Without a dash, the whole rest is the number and the id stays 0.
    if (const std::size_t dash = entry.find('-'); dash != std::string_view::npos) {
        if (!IsNumber(entry.substr(0, dash), kMaxPidDigits)) return false;
        id = std::stol(std::string(entry.substr(0, dash)));
        if (id <= 0 || id > 0x7fffffffL) return false;  // no process has it
        entry.remove_prefix(dash + 1);
    }
    if (!IsNumber(entry, kMaxDigits)) return false;
    if (writer) *writer = id;
    return true;
}

int RemoveSaveLeftovers(std::string_view path) { return RemoveSaveLeftovers(path, std::time(nullptr)); }

int RemoveSaveLeftovers(std::string_view path, long long sweepStart) {
    const std::string native = NativePath(path);
    const std::size_t slash = native.rfind('/');
    // Without a slash the path is a bare name in the current folder; otherwise the folder keeps
    // its trailing slash, so folder + entry name is the file's path.
    const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        long writer = 0;
        if (!IsSaveLeftoverName(entry->d_name, name, &writer)) continue;
        const std::string file = folder + entry->d_name;
        struct stat st;
        // A link of that name may point anywhere; only a plain file is ours.
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Signal 0 only probes the process. ESRCH alone proves the writer gone, so EPERM (another
        // user's live process) keeps the file unless it is old.
        const bool writerGone = writer > 0 && ::kill(pid_t(writer), 0) != 0 && errno == ESRCH;
        const bool old = st.st_mtime < sweepStart - kSaveLeftoverAgeSeconds;
        if ((writerGone || old) && ::unlink(file.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace fs1251
