// Another local account's view of a file: whether `nobody` can read it. The
// tests run as root, which may read anything, so the check runs as that account.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace other_account {

// Whether the check can run here: as root, with runuser present.
inline bool Available() { return ::geteuid() == 0 && ::access("/usr/sbin/runuser", X_OK) == 0; }

// Lets other accounts pass through the folder (the test's own temporary one),
// so that only the modes below it decide what they may read.
inline void OpenForPassage(const std::string& folder) { ::chmod(folder.c_str(), 0755); }

inline std::string Quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Whether `nobody` reads the file, or lists the folder.
inline bool Reads(const std::string& path) {
    const std::string command = "/usr/sbin/runuser -u nobody -- sh -c 'if [ -d \"$0\" ]; then ls \"$0\"; "
                                "else cat \"$0\"; fi' " + Quoted(path) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace other_account
