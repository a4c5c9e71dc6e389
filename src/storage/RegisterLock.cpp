#include "storage/RegisterLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

TRegisterLock::~TRegisterLock() { Release(); }

bool TRegisterLock::TryAcquire(std::string_view dataFolder, std::string& error) {
    error.clear();
    if (fd_ >= 0) return true;
    const std::string path = std::string(dataFolder) + std::string(kRegisterLockFileName);
    int err = 0;
    // Close-on-exec (OpenFd's default): a started installer must not inherit the lock.
    // A link of that name would make the open create or lock a file elsewhere.
    const int fd = fs1251::OpenFd(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600, err);
    if (fd < 0) {
        error = path + ": " + fs1251::ErrorText(err);
        if (err == ELOOP) error = path + ": " + std::string("файл блокировки является ссылкой"_w);
        return false;
    }
    // A folder, a FIFO, a device or another account's file is no lock of this user's register.
    if (struct stat st; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error = path + ": " + std::string("файл блокировки не является обычным файлом пользователя"_w);
        fs1251::CloseFd(fd, err);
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
