/*
 * Keeps each target file's unsaved editor text as one draft file in a folder, and reads, lists and
 * deletes those drafts. The file name depends only on the target path, so a later StoreDraft for
 * the same target overwrites the earlier draft. A draft is a fixed magic line, then the store time
 * in milliseconds, the target path and the raw text; Parse splits these at the first two newlines
 * after the magic. The clock goes through DraftNowMs when it is set.
 */
#include "editor/ConfigDrafts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/FileSystem.h"

long long (*DraftNowMs)() = nullptr;

namespace {

// The magic ends with a newline, so the time line starts right after it.
constexpr std::string_view kMagic = "ZorEN draft 1\n";
constexpr std::string_view kSuffix = ".draft";

long long Now() {
    if (DraftNowMs) return DraftNowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A slash is added only between a non-empty folder and the name: "a" and "a/" both give "a/b",
    // and "" gives "b".
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

void MakePrivate(const std::string& path, std::filesystem::perms perms) {
    std::error_code ec;  // a folder the user does not own keeps its mode; the draft is still written
    // The mode is replaced, not merged. Failures land in ec and are ignored.
    std::filesystem::permissions(fs1251::NativePath(path), perms, std::filesystem::perm_options::replace, ec);
}

// "<magic><time>\n<target>\n<text>"; false when the bytes are no draft.
bool Parse(const std::string& file, const std::string& bytes, TDraft& draft) {
    // Bytes shorter than the magic compare unequal and are rejected.
    if (bytes.compare(0, kMagic.size(), kMagic) != 0) return false;
    const std::size_t timeEnd = bytes.find('\n', kMagic.size());
    if (timeEnd == std::string::npos) return false;
    const std::size_t targetEnd = bytes.find('\n', timeEnd + 1);
    if (targetEnd == std::string::npos) return false;
    try {
        // stoll skips leading spaces and stops at the first non-digit, so "12ab" reads as 12. Only
        // a line with no leading number, or one out of range, rejects the draft.
        draft.TimeMs = std::stoll(bytes.substr(kMagic.size(), timeEnd - kMagic.size()));
    } catch (const std::exception&) {
        return false;
    }
    draft.File = file;
    draft.Target = bytes.substr(timeEnd + 1, targetEnd - timeEnd - 1);
    // The text is everything after the second newline, so it may hold newlines of its own.
    draft.Text = bytes.substr(targetEnd + 1);
    return true;
}

bool ReadDraft(const std::string& file, TDraft& draft) {
    std::string bytes, error;
    return fs1251::ReadWholeFile(file, bytes, error) && Parse(file, bytes, draft);
}

}  // namespace

std::string ControllerDraftFolder(std::string_view controllerFolder) {
    return Join(controllerFolder, "drafts");
}

std::string OtherDraftFolder(std::string_view dataFolder) { return Join(dataFolder, "Drafts"); }

// The name is 16 zero-padded hex digits plus ".draft", 22 characters in all, which fits the
// 32-byte buffer.
std::string DraftFileName(std::string_view target) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : target) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", h);
    return std::string(name) + std::string(kSuffix);
}

bool StoreDraft(std::string_view folder, std::string_view target, std::string_view text, std::string& error) {
    const std::string dir(folder);
    if (!fs1251::DirectoryExists(dir) && !fs1251::CreateDirs(dir)) {
        error = dir + ": " + fs1251::ErrorText(errno);
        return false;
    }
    // This also runs on a folder that already exists, so a wider mode is narrowed to 0700.
    MakePrivate(dir, std::filesystem::perms::owner_all);
    std::string bytes(kMagic);
    bytes += std::to_string(Now());
    bytes += '\n';
    bytes += target;
    bytes += '\n';
    bytes += text;
    const std::string file = Join(folder, DraftFileName(target));
    // WriteFileAtomic fills error itself when it fails.
    if (!fs1251::WriteFileAtomic(file, bytes, error, 0600)) return false;
    // A draft left by an older version may be wider.
    MakePrivate(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return true;
}

bool FindDraft(std::string_view folder, std::string_view target, TDraft& draft) {
    // Target is compared because two paths with the same hash would share one file name.
    return ReadDraft(Join(folder, DraftFileName(target)), draft) && draft.Target == target;
}

bool RemoveDraft(std::string_view folder, std::string_view target) {
    const std::string file = Join(folder, DraftFileName(target));
    // No file to delete counts as success.
    return !fs1251::PathExists(file) || fs1251::DeleteFile(file);
}

std::vector<TDraft> ListDrafts(std::string_view folder) {
    std::vector<TDraft> drafts;
    for (const std::string& name : fs1251::ListFiles(folder)) {
        // Files without the suffix are skipped. Unreadable or malformed drafts are dropped without
        // notice.
        if (!name.ends_with(kSuffix)) continue;
        TDraft d;
        if (ReadDraft(Join(folder, name), d)) drafts.push_back(std::move(d));
    }
    std::sort(drafts.begin(), drafts.end(),
              [](const TDraft& a, const TDraft& b) { return a.TimeMs > b.TimeMs; });
    return drafts;
}

std::string DraftTimeText(long long timeMs, long long nowMs) {
    // Milliseconds are cut to whole seconds before being converted to local time.
    const std::time_t t = std::time_t(timeMs / 1000), now = std::time_t(nowMs / 1000);
    std::tm at{}, today{};
    localtime_r(&t, &at);
    localtime_r(&now, &today);
    char text[32];
    // Same local day means same year and day of year, so the same hour yesterday gets the full
    // date.
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
        std::strftime(text, sizeof text, "%H:%M", &at);
    else
        std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &at);
    return text;
}
