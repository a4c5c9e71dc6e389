/*
 * Turns the model's 1251 paths into UTF-8 at each POSIX call, and names read from the system back
 * into 1251. Queries follow links through stat, while the privacy functions use lstat and leave
 * links alone. The descriptor wrappers report errno through an out parameter and retry reads,
 * writes and locks interrupted by signals. Both whole-file writers stage the bytes in a temporary
 * file named from the target and a random number, flush and close it, then rename it over the
 * target or publish it only while the name is free. A process-wide byte budget lets tests make
 * WriteFd fail part-way.
 */
#include "platform/FileSystem.h"

#include "platform/Cp1251.h"
#include "platform/SaveLeftovers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>

namespace fs1251 {

namespace {
// Bytes WriteFd may still pass before it fails; -1 means no limit. SetWriteFaultAfter sets it and
// each write draws it down.
std::atomic<long long> g_writeBudget{-1};

// A temporary file's number: each thread draws from a generator of its own, as
// the window and the whole-register worker save at the same time; a forked
// process seeds its own instead of repeating its parent's numbers.
std::uint64_t TempNumber() {
    // Starts at 0, which getpid never returns, so each thread seeds on its first call; after a
    // fork the pid differs and the generator is seeded again.
    thread_local pid_t seededIn = 0;
    thread_local std::mt19937_64 generator;
    if (const pid_t pid = ::getpid(); pid != seededIn) {
        std::random_device entropy;
        const std::uint64_t high = entropy();
        const std::uint64_t low = entropy();
        // Two random_device draws, the first shifted into the high half, mixed with the pid.
        generator.seed((high << 32) ^ low ^ static_cast<std::uint64_t>(pid));
        seededIn = pid;
    }
    return generator();
}
}  // namespace

void SetWriteFaultAfter(long long n) { g_writeBudget = n; }

std::string NativePath(std::string_view path) { return Cp1251ToUtf8(path); }
std::string ModelPath(std::string_view nativePath) { return Utf8ToCp1251(nativePath); }

// stat follows links, so a link counts by its target and a dangling link does not exist.
static bool StatPath(std::string_view path, struct stat& st) {
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool PathExists(std::string_view path) {
    struct stat st;
    return !path.empty() && StatPath(path, st);
}

bool FileExists(std::string_view path) {
    struct stat st;
    return !path.empty() && StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat st;
    return !path.empty() && StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view path, mode_t mode) {
    if (path.empty() || ::mkdir(NativePath(path).c_str(), mode) != 0) return false;
    ::chmod(NativePath(path).c_str(), mode);  // the umask must not widen or narrow it
    return true;
}

bool CreateDirs(std::string_view path, mode_t mode) {
    if (path.empty()) return false;
    const std::string native = NativePath(path);
    // Each missing level from the top down, so every new one gets the mode.
    for (std::size_t slash = native.find('/', 1); ; slash = native.find('/', slash + 1)) {
        const std::string level = native.substr(0, slash);
        struct stat st;
        if (!level.empty() && ::stat(level.c_str(), &st) != 0 && ::mkdir(level.c_str(), mode) == 0)
            ::chmod(level.c_str(), mode);
        if (slash == std::string::npos) break;
    }
    return DirectoryExists(path);
}

bool MakePrivate(std::string_view path) {
    if (path.empty()) return false;
    const std::string native = NativePath(path);
    struct stat st;
    // lstat makes a link a refusal rather than a path to its target; ownership is judged by the
    // effective user.
    if (::lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) == 0) return true;
    // The mask keeps the owner's bits and the setuid, setgid and sticky bits: 0644 becomes 0600,
    // 02755 becomes 02700.
    return ::chmod(native.c_str(), st.st_mode & 07700) == 0;
}

int MakeTreePrivate(std::string_view folder, int depth) {
    const std::string native = NativePath(folder);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    // The folder itself counts once, only when it had group or other bits and MakePrivate
    // succeeded.
    int changed = (st.st_mode & 077) != 0 && MakePrivate(folder) ? 1 : 0;
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return changed;
    // Sub-folders are gathered and entered after closedir, so no stream stays open during the
    // recursion.
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = native + "/" + name;
        // Entries that vanished or are links are skipped.
        if (::lstat(child.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        if (S_ISDIR(st.st_mode)) {
            // At depth 0 the folder's own files are handled but no sub-folder is entered; depth 1
            // also reaches files one level down.
            if (depth > 0) folders.push_back(child);
        } else if ((st.st_mode & 077) != 0 && MakePrivate(ModelPath(child))) {
            ++changed;
        }
    }
    ::closedir(dir);
    for (const std::string& child : folders) changed += MakeTreePrivate(ModelPath(child), depth - 1);
    return changed;
}

bool DeleteFile(std::string_view path) { return !path.empty() && ::unlink(NativePath(path).c_str()) == 0; }

bool IsReadOnly(std::string_view path) {
    struct stat st;
    // A path that cannot be examined is not read-only.
    return StatPath(path, st) && (st.st_mode & S_IWUSR) == 0;
}

std::vector<std::string> ListFiles(std::string_view folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    DIR* dir = ::opendir(NativePath(folder).c_str());
    if (!dir) return names;
    const std::string prefix = std::string(folder) + "/";
    while (const dirent* entry = ::readdir(dir)) {
        // Converted first because FileExists expects 1251; since it follows links, a link to a
        // file is listed.
        const std::string name = ModelPath(entry->d_name);
        if (name == "." || name == "..") continue;
        if (FileExists(prefix + name)) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

long long FileSize(std::string_view path) {
    struct stat st;
    return !path.empty() && StatPath(path, st) && !S_ISDIR(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

int OpenFd(std::string_view path, int flags, mode_t mode, int& err) {
    // O_CLOEXEC is always added, so descriptors are closed in any program started with exec.
    int fd = ::open(NativePath(path).c_str(), flags | O_CLOEXEC, mode);
    err = fd < 0 ? errno : 0;
    return fd;
}

long long ReadFd(int fd, void* buffer, std::size_t size, int& err) {
    ssize_t n;
    // A result of 0 means end of file.
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    err = n < 0 ? errno : 0;
    return n;
}

long long WriteFd(int fd, const void* buffer, std::size_t size, int& err) {
    // With a budget of 10, a 4-byte write leaves 6; a following 8-byte write zeroes the budget and
    // fails with ENOSPC before anything is written.
    long long budget = g_writeBudget.load();
    if (budget >= 0) {
        if (static_cast<long long>(size) > budget) {
            g_writeBudget = 0;
            err = ENOSPC;
            return -1;
        }
        g_writeBudget = budget - static_cast<long long>(size);
    }
    std::size_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            // A partial write returns the bytes written with err set; callers compare the count to
            // size.
            return done ? static_cast<long long>(done) : -1;
        }
        done += static_cast<std::size_t>(n);
    }
    err = 0;
    return static_cast<long long>(done);
}

long long SeekFd(int fd, long long distance, int whence, int& err) {
    off_t r = ::lseek(fd, static_cast<off_t>(distance), whence);
    err = r < 0 ? errno : 0;
    return r;
}

int CloseFd(int fd, int& err) {
    int r = ::close(fd);
    err = r < 0 ? errno : 0;
    return r;
}

bool SyncFd(int fd, int& err) {
    int r = ::fsync(fd);
    err = r < 0 ? errno : 0;
    return r == 0;
}

bool TryLockFd(int fd, int& err) {
    int r;
    // LOCK_NB turns a held lock into EWOULDBLOCK instead of a wait.
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r < 0 && errno == EINTR);
    err = r < 0 ? errno : 0;
    return r == 0;
}

bool RenameFile(std::string_view from, std::string_view to, int& err) {
    int r = ::rename(NativePath(from).c_str(), NativePath(to).c_str());
    err = r < 0 ? errno : 0;
    return r == 0;
}

bool ReadWholeFile(std::string_view path, std::string& bytes, std::string& error) {
    bytes.clear();
    int err = 0;
    int fd = OpenFd(path, O_RDONLY, 0, err);
    if (fd < 0) {
        error = ErrorText(err);
        return false;
    }
    struct stat st;
    // Opening a folder read-only succeeds, so it is refused here with EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        CloseFd(fd, err);
        error = ErrorText(EISDIR);
        return false;
    }
    // Only a hint: the loop reads to end of file whatever the size said.
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        long long n = ReadFd(fd, buf, sizeof buf, err);
        if (n < 0) {
            error = ErrorText(err);
            // The error text is taken before CloseFd overwrites err.
            CloseFd(fd, err);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    CloseFd(fd, err);
    return true;
}

bool WriteFileAtomic(std::string_view path, std::string_view bytes, std::string& error,
                     mode_t newFileMode) {
    std::string target(path);
    struct stat st;
    mode_t mode = newFileMode;
    // Followed through links: a link's target gives the mode, and rename then replaces the link
    // itself with a regular file.
    if (StatPath(target, st)) {
        if (S_ISDIR(st.st_mode)) {
            error = ErrorText(EISDIR);
            return false;
        }
        // Checked here because rename needs only the folder's write permission and would replace a
        // read-only file.
        if ((st.st_mode & S_IWUSR) == 0) {
            error = ErrorText(EACCES);
            return false;
        }
        mode = st.st_mode & 07777;
    }
    std::string temp = SaveTempName(target, TempNumber());
    int err = 0;
    int fd = OpenFd(temp, O_WRONLY | O_CREAT | O_EXCL, mode, err);
    if (fd < 0) {
        error = ErrorText(err);
        return false;
    }
    ::fchmod(fd, mode);  // the umask must not widen or narrow the kept mode
    bool ok = bytes.empty() || WriteFd(fd, bytes.data(), bytes.size(), err) == static_cast<long long>(bytes.size());
    if (ok && bytes.empty()) err = 0;
    if (ok) ok = SyncFd(fd, err);
    int closeErr = 0;
    // A close failure counts only when all before it succeeded, so the first error is the one
    // reported.
    if (CloseFd(fd, closeErr) != 0 && ok) {
        ok = false;
        err = closeErr;
    }
    if (ok) ok = RenameFile(temp, target, err);
    if (!ok) {
        // EIO stands in when no errno was recorded; the temporary file is removed, so the target
        // is as it was.
        error = ErrorText(err ? err : EIO);
        ::unlink(NativePath(temp).c_str());
        return false;
    }
    return true;
}

namespace {
// Gives temp the name target unless target exists. renameat2 does it in one
// step; where the file system lacks it, a hard link does, the temporary then removed.
bool PublishNew(const std::string& temp, const std::string& target, int& err) {
    const std::string from = NativePath(temp), to = NativePath(target);
    // RENAME_NOREPLACE fails with EEXIST when the name is taken.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    // Only "not supported" codes fall back to a hard link; EEXIST and other failures are returned
    // as they are.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return false;
    // link also fails with EEXIST on a taken name, so the fallback never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        err = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}
}  // namespace

bool WriteFileNew(std::string_view path, std::string_view bytes, std::string& error, bool& exists,
                  mode_t mode) {
    exists = false;
    const std::string target(path);
    // Only a quick answer: the name can be taken after this check, and PublishNew is what refuses
    // to replace it.
    if (PathExists(target)) {
        exists = true;
        error = ErrorText(EEXIST);
        return false;
    }
    std::string temp;
    int err = 0;
    int fd = -1;
    // A new name is drawn only when the temporary one exists already; any other open error stops
    // the loop.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {  // another writer's temporary
        temp = SaveTempName(target, TempNumber());
        fd = OpenFd(temp, O_WRONLY | O_CREAT | O_EXCL, mode, err);
        if (fd < 0 && err != EEXIST) break;
    }
    if (fd < 0) {
        error = ErrorText(err);
        return false;
    }
    ::fchmod(fd, mode);
    bool ok = bytes.empty() || WriteFd(fd, bytes.data(), bytes.size(), err) == static_cast<long long>(bytes.size());
    if (ok) ok = SyncFd(fd, err);
    int closeErr = 0;
    if (CloseFd(fd, closeErr) != 0 && ok) {
        ok = false;
        err = closeErr;
    }
    if (ok) ok = PublishNew(temp, target, err);
    if (!ok) {
        // Set only from the publishing step; if all 16 temporary names were taken, the return
        // above leaves exists false.
        exists = err == EEXIST;
        error = ErrorText(err ? err : EIO);
        ::unlink(NativePath(temp).c_str());
        return false;
    }
    return true;
}

std::string ProgramFilePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Empty when /proc/self/exe cannot be read.
    return ec ? std::string() : ModelPath(p.string());
}

std::string CommonAppDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable set to an empty string counts as unset.
    if (xdg && *xdg) return ModelPath(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home) return ModelPath(std::string(home) + "/.local/share");
    return {};
}

}  // namespace fs1251
