#include "platform/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "\0zoren-mqtt-<uid>-<hash of the folder>": abstract names need no file and
// no length check against a deep data folder.
socklen_t Address(std::string_view dataFolder, sockaddr_un& address) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : dataFolder) hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    const int length = std::snprintf(name, sizeof name, "zoren-mqtt-%u-%016llx", unsigned(::getuid()),
                                     static_cast<unsigned long long>(hash));
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, std::size_t(length));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));
}

}  // namespace

int ListenInstanceChannel(std::string_view dataFolder) {
    sockaddr_un address;
    const socklen_t size = Address(dataFolder, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool AcceptInstanceCalls(int fd) {
    bool called = false;
    for (;;) {
        const int call = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (call < 0) {
            if (errno == EINTR) continue;
            return called;
        }
        // The name is no secret: any local account may connect, and only this user may raise the window.
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool sameUser =
            ::getsockopt(call, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
        ::close(call);
        called = called || sameUser;
    }
}

bool CallInstanceChannel(std::string_view dataFolder) {
    sockaddr_un address;
    const socklen_t size = Address(dataFolder, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A local connect completes at once or fails at once (EAGAIN when the backlog is full).
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
    ::close(fd);
    return ok;
}

void CloseInstanceChannel(int fd) {
    if (fd >= 0) ::close(fd);
}
