// set, write --all / --names and rollback run as processes against the
// simulator's district: output lines, summaries, exit statuses, files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "exchange/SimProcess.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

// A district of the simulator whose register is the data home's settings file.
struct District {
    // sim is declared after home, so the simulator is destroyed before the data home.
    TempDir home;
    std::unique_ptr<SimProcess> sim;
    std::vector<std::string> names, comments, folders;  // UTF-8

    // Appends --port 0 and --register with the ini path, starts the simulator, then loads the
    // register from that ini. It keeps each controller's name, comment and folder in UTF-8, in
    // register order.
    explicit District(std::vector<std::string> options) {
        const std::string dir = home.Path() + "/ZorEN_MQTT";
        std::filesystem::create_directories(dir);
        for (std::string o : {"--port", "0", "--register"}) options.push_back(o);
        options.push_back(dir + "/ZorEN_MQTT.ini");
        sim = std::make_unique<SimProcess>(options);
        TFastIniFile ini(dir + "/ZorEN_MQTT.ini");
        ZOREN_OBJECT_LIST list;
        list.Load(ini);
        for (int i = 0; i < list.Count(); ++i) {
            names.push_back(Cp1251ToUtf8(list.Get(i)->Name));
            comments.push_back(Cp1251ToUtf8(list.Get(i)->Comment));
            folders.push_back(Cp1251ToUtf8(list.Get(i)->Path));
        }
    }
    // Each call starts a new zoren-cli process against the same data home.
    CliResult Exec(std::vector<std::string> args) const { return RunCli(home.Path(), std::move(args)); }
    std::string File(std::size_t i) const { return TempDir::ReadFile(folders[i] + "/mqtt.json"); }
    // A controller counts as refusing writes when its comment ends with "write-refused"; the write
    // test finds the refusing ones this way.
    bool Refuses(std::size_t i) const { return comments[i].ends_with("write-refused"); }
};

// Counts line feeds, so a last line without one is not counted.
std::size_t Lines(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(BulkCli, SetPreviewsOrEditsAndNamesWhatFailed) {
    District d({"--fleet", "4"});
    ASSERT_EQ(d.names.size(), 4u);
    // Reading every controller first creates the local files that set then edits.
    ASSERT_EQ(d.Exec({"read", "--all"}).status, 0);
    const std::string before = d.File(0);

    CliResult r = d.Exec({"set", "mqtt/host", "\"10.20.0.5\"", "--all", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("--- Контроллер 001: " + d.folders[0] + "/mqtt.json\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n-    \"host\": \"broker.dispatch.local\",\n+    \"host\": \"10.20.0.5\",\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(d.File(0), before) << "a dry run changes no file";

    r = d.Exec(
        {"set", "mqtt/willTopic", "\"zoren/{MqttId}/status\"", "--names", "Контроллер 002,контроллер 001"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Контроллер 002: изменена\nКонтроллер 001: изменена\n");
    EXPECT_NE(d.File(1).find("\"willTopic\": \"zoren/1001/status\""), std::string::npos);
    // Repeating the same value changes nothing and says so.
    r = d.Exec({"set", "mqtt/willTopic", "\"zoren/{MqttId}/status\"", "--names", "Контроллер 001"});
    EXPECT_EQ(r.out, "Контроллер 001: уже так\n");

    // A path through a scalar fails for each controller, naming the path; no file changes.
    std::filesystem::remove(d.folders[3] + "/mqtt.json");
    r = d.Exec({"set", "mqtt/host/x", "1", "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Контроллер 001: Путь \"mqtt/host/x\": \"mqtt/host\" — не объект и не массив\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Контроллер 004: Нет файла: "), std::string::npos) << r.err;

    // Each malformed command line must exit with status 2, apart from status 1 for failed
    // controllers.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"set", "mqtt/host"},
                                                {"set", "a", "1"},
                                                {"set", "a", "--remove", "--rename", "b", "--all"},
                                                {"set", "a", "1", "--all", "--names", "x"},
                                                {"write", "--all", "--max-failures", "5x"},
                                                {"write", "--all", "--first"},
                                                {"rollback"}}) {
        EXPECT_EQ(d.Exec(bad).status, 2) << bad[0] << " " << bad[1];
    }
}

TEST(BulkCli, WriteStopsAtTheThresholdRetriesOnlyChangedAndRollsBack) {
    District d({"--fleet", "12", "--write-refused", "2", "--write-stale", "1"});
    ASSERT_EQ(d.names.size(), 12u);
    ASSERT_EQ(d.Exec({"read", "--all"}).status, 0);
    std::vector<std::string> original;
    for (std::size_t i = 0; i < 12; ++i) original.push_back(d.File(i));
    ASSERT_EQ(d.Exec({"set", "mqtt/host", "\"10.20.0.5\"", "--all"}).status, 0);

    // No failure allowed: the first refusal stops the run, one at a time.
    CliResult r = d.Exec({"write", "--all", "--max-failures", "0", "--jobs", "1"});
    EXPECT_EQ(r.status, 1);
    std::size_t firstRefused = 0;
    while (!d.Refuses(firstRefused)) ++firstRefused;
    EXPECT_EQ(Lines(r.out), firstRefused + 1) << r.out;  // the accepted ones and the summary
    // With firstRefused = k, the summary reads k accepted, 1 refused and 11 - k not written, which
    // adds up to 12.
    EXPECT_NE(
        r.out.find("Остановлено: отказов больше порога (0). Принято " + std::to_string(firstRefused) +
                   " из 12, не принято: 1, ошибок: 0, не записано: " + std::to_string(11 - firstRefused)),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find(d.names[firstRefused] + ": configuration error: controller " +
                         std::to_string(firstRefused + 1) + " is locked for writing\n"),
              std::string::npos)
        << r.err;

    // Only the changed ones: what was accepted is skipped, the rest goes; two refuse within the limit.
    r = d.Exec({"write", "--all", "--only-changed", "--max-failures", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(d.names[0] + ": пропущен: не менялась с последней записи\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with(
        "Принято " + std::to_string(12 - 2 - firstRefused) + " из " + std::to_string(12 - firstRefused) +
        ", не принято: 2, ошибок: 0, пропущено: " + std::to_string(firstRefused) + "\n"))
        << r.out;
    // One standard-error line for each of the two refusals.
    EXPECT_EQ(Lines(r.err), 2u) << r.err;

    // --first 1: a failure in the first stage stops the run.
    std::vector<std::string> refusing;
    for (std::size_t i = 0; i < 12; ++i)
        if (d.Refuses(i)) refusing.push_back(d.names[i]);
    r = d.Exec(
        {"write", "--names", refusing[0] + "," + d.names[11], "--first", "1", "--max-failures", "100%"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Остановлено: первый этап не прошёл"), std::string::npos) << r.out;

    // Rollback: every controller that took the edit gets its old document back, byte for byte.
    r = d.Exec({"rollback", "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The ten controllers that accepted the edit are restored, and the two refusing ones are
    // skipped.
    EXPECT_TRUE(r.out.ends_with("Принято 10 из 10, не принято: 0, ошибок: 0, пропущено: 2\n")) << r.out;
    for (std::size_t i = 0; i < 12; ++i) {
        if (d.Refuses(i)) continue;
        EXPECT_EQ(d.File(i), original[i]) << i;
        // diff must also exit with 0 for each restored controller.
        const CliResult diff = d.Exec({"diff", d.names[i]});
        EXPECT_EQ(diff.status, 0) << d.names[i] << diff.out;
    }
}

}  // namespace
