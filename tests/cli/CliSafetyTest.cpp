// zoren-cli against hostile or careless surroundings: a closed pipe behind its
// output, odd arguments, and files it must leave alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "exchange/SimProcess.h"
#include "platform/Cp1251.h"
#include "platform/SaveLeftovers.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

class CliSafety : public ::testing::Test {
protected:
    CliSafety() { std::filesystem::create_directories(DataDir()); }
    std::string DataDir() const { return home_.Path() + "/ZorEN_MQTT"; }
    std::string IniPath() const { return DataDir() + "/ZorEN_MQTT.ini"; }
    std::string FolderOf(const std::string& name1251) const {
        return Utf8ToCp1251(DataDir()) + "/Objects/" + FolderName(name1251);
    }
    // One OBJECTn section as the window saves it (1251).
    std::string Section(int i, const std::string& name1251, const std::string& ip = "127.0.0.1:9") const {
        return "[OBJECT" + std::to_string(i) + "]\r\nName=" + name1251 + "\r\nIp=" + ip +
               "\r\nPath=" + FolderOf(name1251) + "\r\n";
    }
    void WriteIni(const std::string& bytes) const { TempDir::WriteFile(IniPath(), bytes); }
    CliResult Exec(std::vector<std::string> args) const { return RunCli(home_.Path(), std::move(args)); }
    // Runs zoren-cli with its standard output on a pipe whose reading end is already closed.
    int ExecIntoClosedPipe(std::vector<std::string> args) const {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        ::close(fds[0]);
        TempDir capture;
        const int err = ::open((capture / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const pid_t pid = SpawnCli(home_.Path(), std::move(args), fds[1], err);
        ::close(fds[1]);
        ::close(err);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::vector<std::string> LeftoversUnder(const std::string& root) const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path());
        return found;
    }

    TempDir home_;
};

// `list | head -c10` ended with 141 (killed by SIGPIPE), and `read --all | head -1` was
// killed in the middle of its saves, leaving mqtt.json.tmpNNN files behind.
TEST_F(CliSafety, AClosedPipeGivesStatusOneAndLeavesNoTemporaryFile) {
    TempDir docs;
    TempDir::WriteFile(docs / "doc.json", "{\"mqtt\": {\"host\": \"broker\"}}");
    SimProcess sim({"--fleet", "20", "--port", "0", "--document", docs / "doc.json", "--register",
                    docs / "fleet.ini"});
    TFastIniFile fleet(docs / "fleet.ini");
    ZOREN_OBJECT_LIST list;
    list.Load(fleet);
    ASSERT_EQ(list.Count(), 20);
    std::string ini;
    for (int i = 0; i < list.Count(); ++i) ini += Section(i, W("Дом ") + std::to_string(i), list.Get(i)->Ip);
    WriteIni(ini);

    EXPECT_EQ(ExecIntoClosedPipe({"list"}), 1);
    EXPECT_EQ(ExecIntoClosedPipe({"export"}), 1);
    EXPECT_EQ(ExecIntoClosedPipe({"read", "--all", "--jobs", "4"}), 1);
    EXPECT_EQ(LeftoversUnder(DataDir()), std::vector<std::string>{});
    int read = 0;
    for (const auto& e : std::filesystem::directory_iterator(DataDir() + "/Objects"))
        read += std::filesystem::exists(e.path() / "mqtt.json");
    EXPECT_EQ(read, 20) << "every read finishes and keeps its file";
}

// A name beginning with "-" could not be given; --jobs took 0064 and 100000 (capped to 64)
// and refused 0 without saying what it takes; `read NAME --all` was "give a name or --all".
TEST_F(CliSafety, OptionsEndAtDoubleDashAndAreRefusedWithWhatTheyTake) {
    WriteIni(Section(0, "-1") + Section(1, "--help"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"read", "-1"}, 2, "zoren-cli: неизвестный параметр: -1\nСправка: zoren-cli read --help\n"},
        {{"history", "--", "-1"}, 0, ""},
        {{"history", "--", "--help"}, 0, ""},
        {{"history", "--json", "--", "-1"}, 0, ""},
        {{"history", "--", "-1", "--json"}, 2, "zoren-cli: лишний параметр: --json\nСправка: zoren-cli history --help\n"},
        {{"list", "--", "--json"}, 2, "zoren-cli: лишний параметр: --json\nСправка: zoren-cli list --help\n"},
        {{"read", "-1", "--all"}, 2, ""},
        {{"read", "--", "-1", "--all"}, 2, "zoren-cli: лишний параметр: --all\nСправка: zoren-cli read --help\n"},
        {{"read", "--all", "--", "-1"}, 2,
         "zoren-cli: имя контроллера и --all исключают друг друга\nСправка: zoren-cli read --help\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = Exec(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        if (c.status == 0 || !c.err.empty()) {
            EXPECT_EQ(r.err, c.err) << shown;
        }
    }
    const std::string refused = "zoren-cli: --jobs ждёт число от 1 до 64\nСправка: zoren-cli read --help\n";
    for (const char* jobs : {"0", "65", "0064", "+8", "8x", "", "100000", "-1", "99999999999"}) {
        const CliResult r = Exec({"read", "--all", "--jobs", jobs});
        EXPECT_EQ(r.status, 2) << jobs;
        EXPECT_EQ(r.err, refused) << jobs;
    }
}

// list, export, history and diff created an empty settings file (and its folder) where none was.
TEST_F(CliSafety, ReadingCommandsNeverCreateOrChangeTheSettingsFile) {
    std::filesystem::remove_all(DataDir());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"list", "--json"}, {"export"}, {"history", "x"}, {"diff", "x"}}) {
        const CliResult r = Exec(args);
        EXPECT_NE(r.status, 2) << args[0];
        EXPECT_FALSE(std::filesystem::exists(DataDir())) << args[0] << " created the data folder";
    }
    std::filesystem::create_directories(DataDir());
    const std::string ini = Section(0, "A") + "[Skin]\r\nSkinName=x\r\n";
    WriteIni(ini);
    ::chmod(IniPath().c_str(), 0640);
    const auto before = std::filesystem::last_write_time(IniPath());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"export"}, {"history", "A"}}) {
        EXPECT_EQ(Exec(args).status, 0) << args[0];
        EXPECT_EQ(TempDir::ReadFile(IniPath()), ini) << args[0];
        EXPECT_EQ(std::filesystem::last_write_time(IniPath()), before) << args[0];
    }
}

// Numbers beyond 32 bits were stored as 1215752191 and texts as "0"; the fault named no line.
TEST_F(CliSafety, ImportRefusesWhatTheRegisterCannotKeepNamingTheLine) {
    WriteIni(Section(0, "A"));
    const std::string before = TempDir::ReadFile(IniPath());
    TempDir dir;
    const std::string file = dir / "in.json";
    TempDir::WriteFile(file, "{\"controllers\": [\n  {\"Name\": \"B\"},\n  {\"Name\": \"Дом\",\n   \"MqttId\": 12345678901}\n]}");
    CliResult r = Exec({"import", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, file + ":4:14: запись 2 «Дом», поле MqttId: не помещается в 32 бита (от -2147483648 до 2147483647)\n");
    TempDir::WriteFile(file, "{\"controllers\": [{\"Name\": \"B\", \"MqttIndex\": \"7\"}]}");
    r = Exec({"import", file});
    EXPECT_EQ(r.err, file + ":1:45: запись 1 «B», поле MqttIndex: не целое число\n");
    EXPECT_EQ(TempDir::ReadFile(IniPath()), before) << "nothing of a refused document is taken";

    // A file that cannot be read says so in Russian, the system's text after it.
    r = Exec({"export", "-o", dir.Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.Path() + ": Это папка, а не файл (Is a directory)\n");
}

// A record whose Path lay outside the data folder (here a folder of /tmp) was read into and written from.
TEST_F(CliSafety, AFolderOutsideTheDataFolderIsTreatedAsMissing) {
    TempDir outside;
    const std::string hint = "Откройте его командой \"Изменить ...\" и нажмите OK.\n";
    WriteIni("[OBJECT0]\r\nName=A\r\nIp=127.0.0.1:9\r\nPath=" + Utf8ToCp1251(outside.Path()) + "\r\n");
    const std::string error = "Каталог контроллера \"A\" лежит вне папки данных: " + outside.Path() + "\n" + hint;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "A"}, {"write", "A"}, {"history", "A"}, {"diff", "A"}}) {
        const CliResult r = Exec(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, error) << args[0];
    }
    const CliResult r = Exec({"read", "--all"});
    EXPECT_EQ(r.err, "A: " + error);
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

}  // namespace
