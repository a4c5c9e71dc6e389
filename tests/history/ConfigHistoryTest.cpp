// The history store through the paths that feed it: a read stored into
// mqtt.json, a write's reply, an editor save, a restore; on real folders of
// the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "history/HistoryRecording.h"
#include "history/HistoryTestSupport.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"
#include "support/TempDir.h"

namespace {

long long g_clock = 0;
long long FixedClock() { return g_clock; }

// Each test gets a fresh temporary root with the controller folder under its Objects subfolder,
// and every history fault text is collected in faults_ rather than shown.
class ConfigHistoryTest : public WithController<::testing::Test> {
protected:
    ConfigHistoryTest() {
        PlaceController(dir_.Path() + "/Objects");
        // The handler lambda captures this, so it stays valid only while the fixture lives; tests
        // assert on faults_ being empty or holding the expected texts.
        SetHistoryFaultHandler([this](const std::string& text) { faults_.push_back(text); });
    }
    ~ConfigHistoryTest() override {
        // The handler is cleared first so a late fault cannot call into a destroyed fixture; NowMs
        // and IniFile are reset so a fixed clock or settings file does not carry into the next
        // test.
        SetHistoryFaultHandler(nullptr);
        TConfigHistory::NowMs = nullptr;
        IniFile.reset();
    }

    // Temporary root owned by the test; PlaceController in the constructor puts the controller's
    // folder below it.
    TempDir dir_;
    std::vector<std::string> faults_;
};

TEST_F(ConfigHistoryTest, ReadsKeepTheDocumentAndWhatStoodInTheFileBefore) {
    // The document mixes a _w literal and a trailing CR LF, so any change to its bytes on the way
    // into mqtt.json or the history would show in the comparisons below.
    const std::string first = "{\"name\":\"" + std::string("Объект"_w) + "\"}\r\n";
    std::string error;
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, first, error));
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, first, error));  // the same again: not kept twice
    // Summary lists newest first; mqtt.json did not exist before the first store, so there is no
    // Found entry, and the identical second read left no second Read entry.
    EXPECT_EQ(Summary(), (std::vector<std::string>{S(THistorySource::Read, first)}));

    PutFile("{\"edited\":\"by hand\"}");  // changed outside the tool
    // mqtt.json no longer matches the newest version, so its bytes are first kept as a Found
    // version, and then the new document is kept as a Read version on top.
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, "{}", error));
    EXPECT_EQ(FileBytes(), "{}");
    EXPECT_EQ(Summary(), (std::vector<std::string>{S(THistorySource::Read, "{}"),
                                                   S(THistorySource::Found, "{\"edited\":\"by hand\"}"),
                                                   S(THistorySource::Read, first)}));
    // Size is the document's byte count: "{}" gives 2, and {"edited":"by hand"} gives 1 + 8 + 1 +
    // 9 + 1 = 20.
    const auto v = Versions();
    EXPECT_EQ(v[0].Size, 2);
    EXPECT_EQ(v[1].Size, 20);
    EXPECT_TRUE(faults_.empty());
}

TEST_F(ConfigHistoryTest, AFileThereBeforeTheHistoryIsKeptFirst) {
    PutFile("");  // even an empty file is something the engineer may want back
    std::string error;
    // The Found version is added before the Read one, so it sits below it in the newest-first
    // summary.
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, "{\"a\":1}", error));
    EXPECT_EQ(Summary(),
              (std::vector<std::string>{S(THistorySource::Read, "{\"a\":1}"), S(THistorySource::Found, "")}));
}

TEST_F(ConfigHistoryTest, WritesKeepTheDocumentAndTheReply) {
    // Only the exact reply with its trailing CR LF counts as accepted; the same words without the
    // line break, and an error text, do not.
    struct Case {
        std::string reply;
        bool accepted;
    } cases[] = {
        {"configuration is correct\r\n", true},
        {"configuration is correct", false},
        {"configuration error: bad value at pos 9\r\n", false},
    };
    PutFile("{\"x\":1}");
    for (const Case& c : cases) {
        // The document is the same on every pass and matches mqtt.json; the check below expects
        // each call to add a Write version anyway.
        NoteSentConfiguration(controller_, "{\"x\":1}", c.reply);
        const auto v = Versions();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v[0].Source, THistorySource::Write) << c.reply;
        EXPECT_EQ(v[0].Accepted, c.accepted) << c.reply;
        EXPECT_EQ(Document(v[0]), "{\"x\":1}") << c.reply;
        std::string reply, error;
        // The reply is stored apart from the document and must come back byte for byte, trailing
        // CR LF included.
        EXPECT_TRUE(TConfigHistory(controller_.Path).ReadReply(v[0], reply, error)) << error;
        EXPECT_EQ(reply, c.reply);
    }
    EXPECT_EQ(Versions().size(), 3u) << "a write is kept each time: its reply is new";
    // The label shown for a Write version whose reply was accepted.
    EXPECT_EQ(HistorySourceText(THistorySource::Write, true), "Записана в контроллер"_w);
}

TEST_F(ConfigHistoryTest, VersionsOfOneMillisecondAreAllKeptInOrder) {
    // With the clock frozen, all three versions get the same TimeMs, so their names cannot rely on
    // the time alone to be distinct.
    TConfigHistory::NowMs = FixedClock;
    g_clock = 1797073800123;  // 2026-12-12 11:10:00.123 UTC
    TConfigHistory history(controller_.Path);
    std::string error;
    for (const char* doc : {"1", "2", "3"})
        ASSERT_TRUE(history.Add(THistorySource::Save, doc, {}, false, error));
    // Even with equal times, Versions lists the last one added first: "3" at index 0 and "1" at
    // index 2.
    const auto v = history.Versions();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Document(v[0]), "3");
    EXPECT_EQ(Document(v[2]), "1");
    for (const auto& version : v) EXPECT_EQ(version.TimeMs, g_clock);
    // The milliseconds survive into the formatted time as three digits after the seconds.
    EXPECT_EQ(FormatUtcTime(v[0].TimeMs), "2026-12-12 11:10:00.123");
}

// Two processes (two windows, a window and zoren-cli) keep versions of one
// controller in the same milliseconds: every call that succeeds leaves its own
// version with its own reply, none replacing another.
TEST_F(ConfigHistoryTest, TwoProcessesAddingAtOnceLoseNoVersion) {
    TConfigHistory::NowMs = FixedClock;  // every version competes for the same names
    g_clock = 1797073800123;
    constexpr int kEach = 100;
    // The pipe is a start gate: each child blocks in read until both ends are closed in the
    // parent, so the two children begin adding at about the same moment.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        // Each child inherits the fixture, including controller_.Path, and writes to the same
        // history folder as its sibling.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            // The child closed its copy of the write end just above; if it had not, its own open
            // write end would keep read from ever returning.
            char byte;
            (void)!::read(gate[0], &byte, 1);  // both start when the gate closes
            TConfigHistory history(controller_.Path);
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                // Ids such as "1-42" make every document and reply unique, so the checks after the
                // join can pair each reply with its own document.
                const std::string id = std::to_string(process) + "-" + std::to_string(i);
                std::string error;
                // A failed add is only counted; the exit status tells the parent whether every one
                // of the 100 adds succeeded.
                if (!history.Add(THistorySource::Write, "document " + id, "reply " + id, true, error)) ++failed;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // The parent has closed both pipe ends just above, which releases both children; it then waits
    // for each and requires a clean exit with status 0.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an add reported a failure";
    }

    TConfigHistory history(controller_.Path);
    const auto versions = history.Versions();
    // 2 × 100 = 200 versions must be listed: no add may have replaced another that got the same
    // timestamp.
    EXPECT_EQ(versions.size(), 2u * kEach);
    std::set<std::string> documents;
    for (const auto& v : versions) {
        const std::string document = Document(v);
        std::string reply, error;
        ASSERT_TRUE(history.ReadReply(v, reply, error)) << error;
        // substr(9) drops the 9-byte prefix "document ", leaving the id, so each version's reply
        // must carry the id of its own document and not another's.
        EXPECT_EQ(reply, "reply " + document.substr(9)) << v.Name;
        documents.insert(document);
    }
    // 200 distinct documents rule out two versions holding the same document in place of a lost
    // one.
    EXPECT_EQ(documents.size(), 2u * kEach);
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs1251::NativePath(history.Folder()))) {
        // No temporary file may be left behind once both writers are done.
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        // Versions may hold the controller's credentials: private to the user.
        EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    }
}

TEST_F(ConfigHistoryTest, TheLimitDropsTheOldestWithTheirReplies) {
    struct Case {
        const char* value;  // nullptr: no key
        int limit;
    } cases[] = {{nullptr, kHistoryDefaultMaxVersions},
                 {"3", 3},
                 {"0", kHistoryDefaultMaxVersions},
                 {"-5", kHistoryDefaultMaxVersions},
                 {"lots", kHistoryDefaultMaxVersions}};
    for (const Case& c : cases) {
        // A fresh settings file for each case, so a key written by an earlier case cannot carry
        // over.
        IniFile = std::make_unique<TFastIniFile>(fs1251::ModelPath(dir_ / "settings.ini"));
        if (c.value) IniFile->WriteString("History", "MaxVersions", c.value);
        // A missing key, zero, a negative number and non-numeric text all fall back to the
        // default; only a positive number such as 3 is used as the limit.
        EXPECT_EQ(HistoryMaxVersions(), c.limit) << (c.value ? c.value : "unset");
    }
    // IniFile still holds the last case's settings file, whose value was "lots"; 3 replaces it for
    // the writes below.
    IniFile->WriteString("History", "MaxVersions", "3");
    // Five writes under a limit of 3 keep documents 5, 4 and 3, dropping 1 and 2 along with their
    // reply files.
    for (int i = 1; i <= 5; ++i)
        NoteSentConfiguration(controller_, std::to_string(i), "reply " + std::to_string(i));
    const auto v = Versions();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Document(v[0]), "5");
    EXPECT_EQ(Document(v[2]), "3");
    EXPECT_EQ(fs1251::ListFiles(HistoryFolder(controller_.Path)).size(), 6u)
        << "three documents, three replies";
}

TEST_F(ConfigHistoryTest, AnUnwritableHistoryNeverFailsTheCommand) {
    // A file where the history folder should be: nothing can be kept there.
    fs1251::CreateDirs(controller_.Path);
    TempDir::WriteFile(fs1251::NativePath(HistoryFolder(controller_.Path)), "in the way");
    PutFile("{\"old\":1}");

    std::string error;
    // The store still succeeds and leaves error empty: a history failure reaches only the fault
    // handler, never the command's own result.
    EXPECT_TRUE(StoreReceivedConfiguration(controller_, "{\"new\":1}", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(FileBytes(), "{\"new\":1}");
    NoteSentConfiguration(controller_, "{\"new\":1}", "configuration is correct\r\n");
    // The editor save still writes mqtt.json even though nothing can be kept in the history.
    EXPECT_TRUE(SaveConfigurationText(&controller_, File(), "{\"saved\":1}", error));
    EXPECT_EQ(FileBytes(), "{\"saved\":1}");

    // rfind(prefix, 0) == 0 is a starts-with check: each fault begins with the message text
    // followed by the history folder's path.
    ASSERT_FALSE(faults_.empty());
    for (const std::string& f : faults_)
        EXPECT_EQ(
            f.rfind(std::string("История конфигураций не записана: "_w) + HistoryFolder(controller_.Path), 0),
            0u)
            << f;
}

TEST_F(ConfigHistoryTest, EditorSavesOntoMqttJsonAreKeptOthersAreNot) {
    PutFile("{\"a\":1}");
    std::string error;
    // The same file reached through another spelling of its path.
    const std::string samePath = controller_.Path + "/./" + "mqtt.json";
    // Reached through the "/./" spelling, the target still counts as mqtt.json, so the save is
    // kept, with the file that stood there before kept as Found beneath it.
    ASSERT_TRUE(SaveConfigurationText(&controller_, samePath, "{\"a\":2}", error)) << error;
    // A different file in the same folder is saved but leaves nothing in the history.
    ASSERT_TRUE(SaveConfigurationText(&controller_, controller_.Path + "/copy.json", "{\"a\":3}", error));
    // Without a controller there is no history to keep to, although the file itself is written.
    ASSERT_TRUE(SaveConfigurationText(nullptr, File(), "{\"a\":4}", error));
    EXPECT_EQ(Summary(), (std::vector<std::string>{S(THistorySource::Save, "{\"a\":2}"),
                                                   S(THistorySource::Found, "{\"a\":1}")}));

    // A failed save is the editor's error and keeps nothing new.
    EXPECT_FALSE(
        SaveConfigurationText(&controller_, controller_.Path + "/no/such/folder/mqtt.json", "x", error));
}

TEST_F(ConfigHistoryTest, RestoreRoundTrip) {
    std::string error;
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, "{\"v\":\"read\"}", error));
    ASSERT_TRUE(SaveConfigurationText(&controller_, File(), "{\"v\":\"saved\"}", error));
    PutFile("{\"v\":\"by hand\"}");
    // back() is the oldest version, the Read one, since Versions lists newest first.
    const THistoryVersion readVersion = Versions().back();

    // The restore keeps the hand-edited bytes as Found first, then writes the chosen document to
    // mqtt.json and adds a Restore version for it.
    ASSERT_TRUE(RestoreConfigurationVersion(controller_, readVersion, error)) << error;
    EXPECT_EQ(FileBytes(), "{\"v\":\"read\"}");
    EXPECT_EQ(Summary(), (std::vector<std::string>{
                             S(THistorySource::Restore, "{\"v\":\"read\"}"),
                             S(THistorySource::Found, "{\"v\":\"by hand\"}"),
                             S(THistorySource::Save, "{\"v\":\"saved\"}"),
                             S(THistorySource::Read, "{\"v\":\"read\"}"),
                         }));

    // A version that has gone is an error, and mqtt.json stays.
    THistoryVersion gone = readVersion;
    // A well-formed name that no file carries.
    gone.Name = "20000101-000000-000-000-read.json";
    EXPECT_FALSE(RestoreConfigurationVersion(controller_, gone, error));
    // The error names the missing version, and mqtt.json keeps the bytes the earlier restore
    // wrote.
    EXPECT_NE(error.find(gone.Name), std::string::npos) << error;
    EXPECT_EQ(FileBytes(), "{\"v\":\"read\"}");
}

TEST_F(ConfigHistoryTest, ForeignFilesInTheFolderAreIgnored) {
    std::string error;
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, "{}", error));
    const std::string folder = fs1251::NativePath(HistoryFolder(controller_.Path));
    // Each name misses the version pattern in some way: a different extension, a source word that
    // is not known, a temporary suffix, a seven-digit date, or no source word at all.
    for (const char* name : {"notes.txt", "mqtt.json", "20261212-111000-123-000-bogus.json",
                             "20261212-111000-123-000-read.json.tmp123", "2026121-111000-123-000-read.json",
                             "20261212-111000-123-000.json"})
        TempDir::WriteFile(folder + "/" + name, "x");
    // Only the one Read version is listed; the foreign files are neither shown nor counted.
    EXPECT_EQ(Versions().size(), 1u);
}

}  // namespace
