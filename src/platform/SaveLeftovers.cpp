#include "platform/SaveLeftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace fs1251 {

namespace {
constexpr std::string_view kTempInfix = ".tmp";
constexpr std::size_t kMaxDigits = 9;  // kSaveTempNumberLimit - 1 has nine
}  // namespace

std::string SaveTempName(std::string_view path, std::uint64_t number) {
    return std::string(path) + std::string(kTempInfix) + std::to_string(number % kSaveTempNumberLimit);
}

bool IsSaveLeftoverName(std::string_view entry, std::string_view target) {
    if (target.empty() || entry.size() <= target.size() + kTempInfix.size()) return false;
    if (entry.substr(0, target.size()) != target) return false;
    entry.remove_prefix(target.size());
    if (entry.substr(0, kTempInfix.size()) != kTempInfix) return false;
    entry.remove_prefix(kTempInfix.size());
    if (entry.size() > kMaxDigits || (entry.size() > 1 && entry.front() == '0')) return false;
    for (char c : entry)
        if (c < '0' || c > '9') return false;
    return true;
}

int RemoveSaveLeftovers(std::string_view path) {
    const std::string native = NativePath(path);
    const std::size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsSaveLeftoverName(entry->d_name, name)) continue;
        const std::string file = folder + entry->d_name;
        struct stat st;
        // A link of that name may point anywhere; only a plain file is ours.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace fs1251
