// The temporary files of the atomic save: the names it writes are the names the
// start-up clean-up removes, and nothing else beside the file is touched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "platform/SaveLeftovers.h"
#include "support/TempDir.h"

namespace {

TEST(SaveLeftovers, NameRule) {
    const std::string target = "ZorEN_MQTT.ini";
    struct Case {
        std::string entry;
        bool leftover;
    } cases[] = {
        {"ZorEN_MQTT.ini.tmp123456789", true},
        {"ZorEN_MQTT.ini.tmp0", true},
        {"ZorEN_MQTT.ini.tmp5", true},
        {"ZorEN_MQTT.ini", false},
        {"ZorEN_MQTT.ini.tmp", false},
        {"ZorEN_MQTT.ini.tmp1234567890", false},  // ten digits: never written
        {"ZorEN_MQTT.ini.tmp012", false},         // leading zero: never written
        {"ZorEN_MQTT.ini.tmp12a", false},
        {"ZorEN_MQTT.ini.tmp-1", false},
        {"ZorEN_MQTT.ini.tmp1.bak", false},
        {"ZorEN_MQTT.ini.TMP1", false},
        {"zoren_mqtt.ini.tmp1", false},  // another file on a case-sensitive disk
        {"xZorEN_MQTT.ini.tmp1", false},
        {"ZorEN_MQTT.ini.tmp1 ", false},
        {"other.ini.tmp1", false},
        {"mqtt.json.tmp1", false},
        {"ZorEN_MQTT.ini.tmp4242-123456789", true},  // with the writer's process id
        {"ZorEN_MQTT.ini.tmp1-0", true},
        {"ZorEN_MQTT.ini.tmp0-5", false},  // no process has id 0
        {"ZorEN_MQTT.ini.tmp042-5", false},
        {"ZorEN_MQTT.ini.tmp4242-", false},
        {"ZorEN_MQTT.ini.tmp4242-1-2", false},
        {"ZorEN_MQTT.ini.tmp99999999999-5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs1251::IsSaveLeftoverName(c.entry, target), c.leftover) << "entry: " << c.entry;
    EXPECT_FALSE(fs1251::IsSaveLeftoverName(".tmp1", ""));
}

// Whatever number the save draws, the clean-up recognises its file.
TEST(SaveLeftovers, EveryWrittenNameMatches) {
    for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{10}, std::uint64_t{999999999},
                            std::uint64_t{1000000000}, std::numeric_limits<std::uint64_t>::max()}) {
        const std::string name = fs1251::SaveTempName("mqtt.json", n);
        EXPECT_TRUE(fs1251::IsSaveLeftoverName(name, "mqtt.json")) << "name: " << name;
    }
}

TEST(SaveLeftovers, RemovesOnlyTheFilesLeftBesideTheTarget) {
    TempDir dir;
    // A controller folder with a Cyrillic name, as the register makes them.
    const std::string folder = dir / "Дом 1";
    std::filesystem::create_directories(folder);
    TempDir::WriteFile(folder + "/mqtt.json", "{}");
    TempDir::WriteFile(folder + "/mqtt.json.tmp123", "{\"half");
    TempDir::WriteFile(folder + "/mqtt.json.tmp0", "");
    const char* kept[] = {"mqtt.json.tmp", "mqtt.json.tmp012", "mqtt.json.bak", "other.json.tmp5",
                          "ZorEN_MQTT.ini.tmp5"};
    for (const char* name : kept) TempDir::WriteFile(folder + "/" + name, "keep");
    std::filesystem::create_directory(folder + "/mqtt.json.tmp77");
    TempDir::WriteFile(dir / "outside", "keep");
    std::filesystem::create_symlink(dir / "outside", folder + "/mqtt.json.tmp88");

    // Swept long after they were written: whose they were no longer matters.
    EXPECT_EQ(fs1251::RemoveSaveLeftovers(fs1251::ModelPath(folder) + "/mqtt.json",
                                          std::time(nullptr) + 2 * fs1251::kSaveLeftoverAgeSeconds),
              2);

    EXPECT_FALSE(std::filesystem::exists(folder + "/mqtt.json.tmp123"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/mqtt.json.tmp0"));
    EXPECT_EQ(TempDir::ReadFile(folder + "/mqtt.json"), "{}");
    for (const char* name : kept) EXPECT_EQ(TempDir::ReadFile(folder + "/" + name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/mqtt.json.tmp77"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/mqtt.json.tmp88"));
    EXPECT_EQ(TempDir::ReadFile(dir / "outside"), "keep");
}

// The start-up sweep removed a whole-register read's temporary files while it was saving
// them; 94 of 1,200 reads failed with "No such file or directory".
TEST(SaveLeftovers, ALiveWritersFilesStayAnEndedOnesGo) {
    TempDir dir;
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string live = "mqtt.json.tmp" + std::to_string(::getpid()) + "-17";
    const std::string gone = "mqtt.json.tmp" + std::to_string(ended) + "-18";
    const std::string older = "mqtt.json.tmp19";  // an older version's name: the writer is unknown
    for (const std::string& name : {live, gone, older}) TempDir::WriteFile(dir / name, "x");
    const std::string target = fs1251::ModelPath(dir.Path()) + "/mqtt.json";

    EXPECT_EQ(fs1251::RemoveSaveLeftovers(target), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / gone));
    EXPECT_TRUE(std::filesystem::exists(dir / live));
    EXPECT_TRUE(std::filesystem::exists(dir / older));
    // Once past the age no save can still be writing them.
    EXPECT_EQ(fs1251::RemoveSaveLeftovers(target, std::time(nullptr) + fs1251::kSaveLeftoverAgeSeconds + 5), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / live));
    EXPECT_FALSE(std::filesystem::exists(dir / older));
}

TEST(SaveLeftovers, MissingFolderRemovesNothing) {
    TempDir dir;
    EXPECT_EQ(fs1251::RemoveSaveLeftovers(fs1251::ModelPath(dir / "none") + "/mqtt.json"), 0);
}

}  // namespace
