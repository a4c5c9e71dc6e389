// The register's lock: one holder at a time, kept across saves of the
// settings file, which replace that file by rename.
#include <gtest/gtest.h>

#include <filesystem>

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
