#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Cp1251.h"
#include "platform/ProgramTree.h"
#include "support/TempDir.h"

TEST(ProgramTree, InstalledDataFolderSitsBesideTheProgramsBinFolder) {
    struct Case {
        const char* programFolder;
        const char* expected;
    } cases[] = {
        {"/usr/bin/", "/usr/share/zoren-mqtt/"},
        {"/opt/zoren/bin/", "/opt/zoren/share/zoren-mqtt/"},
        {"/tmp/stage/usr/bin/", "/tmp/stage/usr/share/zoren-mqtt/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstalledDataFolder(c.programFolder), c.expected) << c.programFolder;
}

// Which skin folder the program takes: its own "Skins" first, then the installed one.
TEST(ProgramTree, SkinFolderBesideTheProgramWinsOverTheInstalledOne) {
    TempDir root;
    // A Cyrillic folder name: the paths are 1251 inside, UTF-8 on the disk.
    std::string prefix = root.Path() + "/Папка";
    std::string bin = Utf8ToCp1251(prefix) + "/bin/";
    std::filesystem::create_directories(prefix + "/bin");
    EXPECT_EQ(ProgramSkinFolder(bin), "") << "neither folder exists";

    std::filesystem::create_directories(prefix + "/share/zoren-mqtt/Skins");
    EXPECT_EQ(ProgramSkinFolder(bin), Utf8ToCp1251(prefix) + "/share/zoren-mqtt/Skins");

    std::filesystem::create_directories(prefix + "/bin/Skins");
    EXPECT_EQ(ProgramSkinFolder(bin), bin + "Skins");
}
