// The register's lock: one holder at a time, kept across saves of the
// settings file, which replace that file by rename.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Cp1251.h"
#include "storage/RegisterLock.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

TEST(RegisterLock, OneHolderAtATimeAcrossSavesOfTheSettingsFile) {
    TempDir dir;
    const std::string folder = Utf8ToCp1251(dir.Path()) + "/";
    TRegisterLock first, second;
    ASSERT_TRUE(first.TryAcquire(folder));
    EXPECT_TRUE(first.TryAcquire(folder)) << "taking it again is no conflict";

    // A lock on the settings file's own inode would be gone after this save.
    {
        TFastIniFile ini(folder + "ZorEN_MQTT.ini");
        ini.WriteString("OBJECT0", "Name", "a");
        ASSERT_TRUE(ini.Save());
    }
    std::string error;
    EXPECT_FALSE(second.TryAcquire(folder, error));
    EXPECT_EQ(error, "") << "a lock held elsewhere is no error";

    first.Release();
    EXPECT_TRUE(second.TryAcquire(folder));
}

TEST(RegisterLock, AFolderWithoutRoomForTheLockFileSaysWhy) {
    TempDir dir;
    TRegisterLock lock;
    std::string error;
    EXPECT_FALSE(lock.TryAcquire(Utf8ToCp1251(dir.Path()) + "/missing/", error));
    EXPECT_NE(error.find("ZorEN_MQTT.lock: "), std::string::npos) << error;
    EXPECT_FALSE(lock.Held());
}

// A link named like the lock made the import create an empty file at the link's target.
TEST(RegisterLock, ALockThatIsNotARegularFileOfTheUsersIsRefused) {
    TempDir dir;
    const std::string folder = Utf8ToCp1251(dir.Path()) + "/";
    const std::string lockPath = dir / "ZorEN_MQTT.lock";
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"link to a missing file", [&] { std::filesystem::create_symlink(dir / "target", lockPath); }},
        {"link to a file", [&] {
             TempDir::WriteFile(dir / "target", "");
             std::filesystem::create_symlink(dir / "target", lockPath);
         }},
        {"folder", [&] { std::filesystem::create_directory(lockPath); }},
        {"FIFO", [&] { ::mkfifo(lockPath.c_str(), 0600); }},
        {"another account's file", [&] {
             TempDir::WriteFile(lockPath, "");
             if (::chown(lockPath.c_str(), 65534, 65534) != 0) std::filesystem::remove(lockPath);
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(lockPath);
        std::filesystem::remove(dir / "target");
        c.make();
        if (!std::filesystem::exists(std::filesystem::symlink_status(lockPath))) continue;  // not root
        TRegisterLock lock;
        std::string error;
        EXPECT_FALSE(lock.TryAcquire(folder, error)) << c.what;
        EXPECT_NE(error.find("ZorEN_MQTT.lock: "), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(lock.Held()) << c.what;
        if (std::string(c.what) == "link to a missing file") EXPECT_FALSE(std::filesystem::exists(dir / "target"));
    }
}
