// The register's lock: one process at a time may save the register of a data
// folder. It is an advisory lock (flock) on a separate, stable file beside the
// settings file; the settings file itself is replaced by rename on every save,
// so a lock on its inode would be lost at the first save. The system releases
// the lock when the holder ends, however it ends.
#pragma once

#include <string>
#include <string_view>

// Name of the lock file inside the data folder.
inline constexpr std::string_view kRegisterLockFileName = "ZorEN_MQTT.lock";

class TRegisterLock final {
public:
    TRegisterLock() = default;
    // Releases the lock when held.
    ~TRegisterLock();
    TRegisterLock(const TRegisterLock&) = delete;
    TRegisterLock& operator=(const TRegisterLock&) = delete;

    // Takes the lock of the data folder (a 1251 path ending in '/') without
    // waiting. True when this object now holds it (or held it already); false
    // when another holder has it, or the lock file cannot be opened or is not a
    // regular file of this user's (a link is never followed; error then says
    // why; it stays empty when the lock is simply taken).
    bool TryAcquire(std::string_view dataFolder, std::string& error);
    bool TryAcquire(std::string_view dataFolder) {
        std::string error;
        return TryAcquire(dataFolder, error);
    }
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
