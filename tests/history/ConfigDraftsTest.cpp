// Drafts of the editor's unsaved text: one per file, found again by its path,
// private to the user, listed newest first, removed on request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "editor/ConfigDrafts.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"

namespace {

// Gives the permission bits only, or -1 when stat fails, so a missing path never matches an
// expected mode.
int ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(fs1251::NativePath(path).c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class Drafts : public ::testing::Test {
protected:
    // With umask 022, group and others would still get read bits, so the 0700 and 0600 checks
    // below pass only if the draft code sets the modes itself.
    void SetUp() override {
        oldMask = ::umask(022);  // the draft must be private whatever the umask allows
        // Each DraftNowMs call returns clock and then adds one, so every store gets a later time
        // and the last one stored has clock - 1.
        clock = 1797073800123;
        DraftNowMs = [] { return clock++; };
    }
    void TearDown() override {
        DraftNowMs = nullptr;
        ::umask(oldMask);
    }
    // Static so the capture-free lambda given to DraftNowMs can reach it.
    static long long clock;
    mode_t oldMask = 0;
    TempDir dir;
};
long long Drafts::clock = 0;

TEST_F(Drafts, KeptPerFileFoundByPathAndRemoved) {
    const std::string folder =
        ControllerDraftFolder(fs1251::ModelPath(dir.Path()) + "/" + std::string("Школа №5"_w));
    const std::string mqtt = std::string("/data/Objects/Школа №5/mqtt.json"_w), other = "/tmp/other.json";
    std::string error;
    ASSERT_TRUE(StoreDraft(folder, mqtt, "{\"a\": \"Ω\"}", error)) << error;
    ASSERT_TRUE(StoreDraft(folder, other, "{}", error)) << error;
    ASSERT_TRUE(StoreDraft(folder, mqtt, "{\"a\": 2}", error)) << error;  // replaces the first

    TDraft d;
    ASSERT_TRUE(FindDraft(folder, mqtt, d));
    EXPECT_EQ(d.Text, "{\"a\": 2}");
    EXPECT_EQ(d.Target, mqtt);
    EXPECT_EQ(d.TimeMs, clock - 1);
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_EQ(ModeOf(d.File), 0600);

    // The stores ran mqtt, other, then mqtt again, so mqtt has the latest time and comes first.
    const std::vector<TDraft> all = ListDrafts(folder);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Target, mqtt) << "newest first";
    EXPECT_EQ(all[1].Target, other);

    EXPECT_TRUE(RemoveDraft(folder, mqtt));
    EXPECT_FALSE(FindDraft(folder, mqtt, d));
    EXPECT_TRUE(FindDraft(folder, other, d));
    EXPECT_TRUE(RemoveDraft(folder, mqtt)) << "nothing left to remove is no failure";
    EXPECT_FALSE(FindDraft(ControllerDraftFolder("/no/such/folder"), mqtt, d));
}

TEST_F(Drafts, ForeignOrBrokenFilesAreNoDrafts) {
    const std::string folder = OtherDraftFolder(fs1251::ModelPath(dir.Path()) + "/");
    EXPECT_EQ(folder, fs1251::ModelPath(dir.Path()) + "/Drafts");
    fs1251::CreateDirs(folder);
    // The first file has a draft's name but not its content, and the second has draft-like text
    // under a name that is not a draft's name. Neither may be found or listed.
    TempDir::WriteFile(fs1251::NativePath(folder + "/" + DraftFileName("/a.json")), "not a draft");
    TempDir::WriteFile(fs1251::NativePath(folder + "/notes.txt"), "ZorEN draft 1\n1\n/b.json\n{}");
    TDraft d;
    EXPECT_FALSE(FindDraft(folder, "/a.json", d));
    EXPECT_TRUE(ListDrafts(folder).empty());
    EXPECT_NE(DraftFileName("/a.json"), DraftFileName("/b.json"));
    EXPECT_EQ(DraftFileName("/a.json"), DraftFileName("/a.json"));
}

TEST_F(Drafts, TimeIsShortForToday) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const long long now = 1797073800123;  // 2026-12-12 11:10:00 UTC
    // One hour back is still the same day and shows only the time. Twenty-four hours back is the
    // day before and adds the date.
    EXPECT_EQ(DraftTimeText(now - 3600 * 1000, now), "10:10");
    EXPECT_EQ(DraftTimeText(now - 24 * 3600 * 1000LL, now), "11.12.2026 11:10");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
