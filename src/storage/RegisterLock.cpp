#include "storage/RegisterLock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/FileSystem.h"

TRegisterLock::~TRegisterLock() { Release(); }

bool TRegisterLock::TryAcquire(std::string_view dataFolder, std::string& error) {
    error.clear();
    if (fd_ >= 0) return true;
    const std::string path = std::string(dataFolder) + std::string(kRegisterLockFileName);
    int err = 0;
    // Close-on-exec (OpenFd's default): a started installer must not inherit the lock.
    const int fd = fs1251::OpenFd(path, O_RDWR | O_CREAT, 0600, err);
    if (fd < 0) {
        error = path + ": " + fs1251::ErrorText(err);
        return false;
    }
    if (!fs1251::TryLockFd(fd, err)) {
        if (err != EWOULDBLOCK) error = path + ": " + fs1251::ErrorText(err);
        fs1251::CloseFd(fd, err);
        return false;
    }
    fd_ = fd;
    return true;
}

void TRegisterLock::Release() {
    if (fd_ < 0) return;
    int err = 0;
    fs1251::CloseFd(fd_, err);  // closing the only descriptor drops the lock
    fd_ = -1;
}
