// The project's file layer: every file and folder operation goes through here.
// Paths are Windows-1251 byte strings, as everywhere in the model; they are
// turned into UTF-8 only at this border.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace fs1251 {

// The UTF-8 name of a 1251 path, as the Linux file system wants it.
std::string NativePath(std::string_view path);
// The 1251 form of a UTF-8 path coming from the system.
std::string ModelPath(std::string_view nativePath);

bool PathExists(std::string_view path);       // anything at all: file, folder, link target
bool FileExists(std::string_view path);       // exists and is not a folder
bool DirectoryExists(std::string_view path);
// Folders and files the program creates are its user's alone: they hold credentials.
inline constexpr mode_t kPrivateDirMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// Creates one folder level with the given mode; false when it exists already or cannot be made.
bool CreateDir(std::string_view path, mode_t mode = kPrivateDirMode);
// Creates the folder and any missing parents (each new level with the given mode);
// true when it exists afterwards.
bool CreateDirs(std::string_view path, mode_t mode = kPrivateDirMode);
// Takes the group's and others' permission bits off a file or folder the user
// owns (a link is never followed); true when nothing but the owner may reach it
// afterwards, false when it is missing, someone else's, or cannot be changed.
bool MakePrivate(std::string_view path);
// MakePrivate on the folder and on everything inside it down to depth levels
// of sub-folders, links left alone; gives how many entries were changed.
int MakeTreePrivate(std::string_view folder, int depth);
bool DeleteFile(std::string_view path);
// The "read-only attribute": the owner-write bit is cleared (root ignores access()).
bool IsReadOnly(std::string_view path);
// Names (1251) of the files, not folders, directly inside the folder, unsorted;
// empty when the folder cannot be read.
std::vector<std::string> ListFiles(std::string_view folder);
// Size of the file in bytes, -1 when it cannot be examined.
long long FileSize(std::string_view path);

// Reads the whole file; false with error text when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string& bytes, std::string& error);
// Replaces the file atomically: writes a temporary file in the same folder,
// flushes it and renames it over the old one. Any failure leaves the old file
// as it was and gives false with error text. A read-only target is not replaced.
// A new file gets the given mode; a replaced file keeps the old file's mode.
bool WriteFileAtomic(std::string_view path, std::string_view bytes, std::string& error,
                     mode_t newFileMode = kPrivateFileMode);
// Creates the file whole or not at all, never over an existing one: writes and
// flushes a temporary file, then gives it the name only while the name is free.
// False with error text on failure; exists is then true when the name was taken
// (by another writer, maybe another process), and nothing was changed. The file
// is private by default: what it keeps (a history version) may hold credentials.
bool WriteFileNew(std::string_view path, std::string_view bytes, std::string& error, bool& exists,
                  mode_t mode = 0600);

// Path of the running program file, in 1251, from /proc/self/exe.
std::string ProgramFilePath();
// $XDG_DATA_HOME, or $HOME/.local/share; empty when neither is set.
std::string CommonAppDataFolder();

// The text for an errno value: Russian words (1251), then the system's text in
// parentheses: "Нет доступа (Permission denied)".
std::string ErrorText(int err);

// Low-level descriptor calls used by TFile. Each returns -1 and sets err on failure.
int OpenFd(std::string_view path, int flags, mode_t mode, int& err);
long long ReadFd(int fd, void* buffer, std::size_t size, int& err);
long long WriteFd(int fd, const void* buffer, std::size_t size, int& err);
long long SeekFd(int fd, long long distance, int whence, int& err);
int CloseFd(int fd, int& err);
// Flushes the file's data to the disk; false on failure.
bool SyncFd(int fd, int& err);
// Takes an exclusive advisory lock (flock) on the open file without waiting;
// false with err EWOULDBLOCK when another open file holds it.
bool TryLockFd(int fd, int& err);
// Renames over an existing file atomically.
bool RenameFile(std::string_view from, std::string_view to, int& err);

// Test hook: when set to n >= 0, the write that would pass the n-th byte
// written through WriteFd since the hook was set fails with ENOSPC. -1 turns it off.
void SetWriteFaultAfter(long long n);

}  // namespace fs1251
