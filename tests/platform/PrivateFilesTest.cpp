// What the program creates under its data folder is its user's alone: the
// controllers' credentials live in the settings file, every mqtt.json and every
// history version.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"
#include "storage/TFastIniFile.h"
#include "support/OtherAccount.h"
#include "support/TempDir.h"

namespace {

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class UmaskOf final {
public:
    explicit UmaskOf(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskOf() { ::umask(old_); }

private:
    mode_t old_;
};

// mqtt.json, history versions and replies were created 0644 in 0755 folders, even under umask 077.
TEST(PrivateFiles, EverythingCreatedUnderTheDataFolderIsTheUsersAlone) {
    TempDir home(true);
    UmaskOf loose(0);  // the modes must not depend on the user's umask
    DataFolder = MakeDataFolder("ZorEN_MQTT");
    ZOREN_OBJECT controller;
    controller.Name = std::string("Дом 1"_w);
    controller.Path = DataFolder + "Objects/" + controller.Name;
    std::string error;
    ASSERT_TRUE(StoreReceivedConfiguration(controller, R"({"http":{"password":"secret"}})", error)) << error;
    NoteSentConfiguration(controller, R"({"http":{"password":"other"}})", "configuration is correct\r\n");
    {
        TFastIniFile ini(DataFolder + "ZorEN_MQTT.ini");
        ini.WriteString("OBJECT0", "Password", "c2VjcmV0");
    }
    DataFolder.clear();

    int files = 0;
    const std::filesystem::path data = home.Path() + "/ZorEN_MQTT";
    EXPECT_EQ(ModeOf(data), 0700u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        const bool folder = entry.is_directory();
        files += !folder;
        EXPECT_EQ(ModeOf(entry.path()), folder ? 0700u : 0600u) << entry.path();
    }
    EXPECT_GE(files, 4);  // settings, mqtt.json, two versions and a reply

    if (!other_account::Available()) GTEST_SKIP() << "needs root and runuser";
    other_account::OpenForPassage(home.Path());
    EXPECT_FALSE(other_account::Reads(data.string()));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        EXPECT_FALSE(other_account::Reads(entry.path().string())) << entry.path();
    // The check itself can see a readable file.
    TempDir::WriteFile(home.Path() + "/open.txt", "x");
    ::chmod((home.Path() + "/open.txt").c_str(), 0644);
    EXPECT_TRUE(other_account::Reads(home.Path() + "/open.txt"));
}

// An older version's data folder and settings file were readable by everyone.
TEST(PrivateFiles, AWiderDataFolderAndSettingsFileAreTightenedWhenSaved) {
    TempDir home(true);
    const std::filesystem::path data = home.Path() + "/ZorEN_MQTT";
    std::filesystem::create_directories(data / "Objects" / "old" / "history");
    ::chmod(data.c_str(), 0755);
    TempDir::WriteFile((data / "ZorEN_MQTT.ini").string(), "[OBJECT0]\r\nPassword=c2VjcmV0\r\n");
    ::chmod((data / "ZorEN_MQTT.ini").c_str(), 0644);
    TempDir::WriteFile((data / "Objects" / "old" / "mqtt.json").string(), "{}");
    ::chmod((data / "Objects" / "old" / "mqtt.json").c_str(), 0644);
    ::chmod((data / "Objects" / "old" / "history").c_str(), 0755);
    ::chmod((data / "Objects" / "old").c_str(), 0755);

    DataFolder = MakeDataFolder("ZorEN_MQTT");
    EXPECT_EQ(ModeOf(data), 0700u);
    {
        TFastIniFile ini(DataFolder + "ZorEN_MQTT.ini");
        ini.WriteString("OBJECT0", "Name", "x");
    }
    EXPECT_EQ(ModeOf(data / "ZorEN_MQTT.ini"), 0600u);
    EXPECT_EQ(fs1251::MakeTreePrivate(DataFolder + "Objects/old", 1), 3);
    EXPECT_EQ(ModeOf(data / "Objects" / "old"), 0700u);
    EXPECT_EQ(ModeOf(data / "Objects" / "old" / "mqtt.json"), 0600u);
    EXPECT_EQ(ModeOf(data / "Objects" / "old" / "history"), 0700u);
    DataFolder.clear();

    // A link inside is never followed: its target is not the program's.
    const std::string outside = home.Path() + "/outside.txt";
    TempDir::WriteFile(outside, "x");
    ::chmod(outside.c_str(), 0644);
    std::filesystem::create_symlink(outside, data / "Objects" / "old" / "link");
    fs1251::MakeTreePrivate(fs1251::ModelPath((data / "Objects" / "old").string()), 1);
    EXPECT_EQ(ModeOf(outside), 0644u);
}

}  // namespace
