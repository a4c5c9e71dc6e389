// zoren-cli run as a process: each command's output and exit status, usage
// errors, the register through export and import, and the register's lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "exchange/SimProcess.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/RegisterLock.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

// Converts a UTF-8 literal into the code page 1251 bytes that the settings file and the controller
// documents hold. Every Cyrillic text the tests write into the register passes through it, so the
// file matches what the window saves.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

// A data home of its own, with the settings file of the register in it.
class Home {
public:
    // Creates the data folder up front, so that WriteIni can write the settings file straight away
    // without making any parent folders.
    Home() { std::filesystem::create_directories(DataDir()); }

    // This is the root that RunCli is given; the CLI's data folder, DataDir, lies under it.
    const std::string& DataHome() const { return home_.Path(); }
    std::string DataDir() const { return home_.Path() + "/ZorEN_MQTT"; }
    std::string IniPath() const { return DataDir() + "/ZorEN_MQTT.ini"; }
    // The 1251 folder the editor gives a controller of this (UTF-8) name.
    std::string FolderOf(const char* nameUtf8) const {
        return Utf8ToCp1251(DataDir()) + "/Objects/" + FolderName(W(nameUtf8));
    }
    // The filesystem calls in the tests need the UTF-8 form of the same folder, so the 1251 path
    // from FolderOf is decoded back. Checks of files that the CLI created go through this.
    std::string NativeFolderOf(const char* nameUtf8) const { return Cp1251ToUtf8(FolderOf(nameUtf8)); }

    // One OBJECTn section as the window saves it (1251).
    std::string Section(int i, const char* nameUtf8, const std::string& ip, const char* commentUtf8, int id,
                        int index, const std::string& login = "", const std::string& password = "") const {
        // Each line ends in CRLF. MqttId and MqttIndex are written in decimal, so -5 comes out as
        // "MqttId=-5". Login and Password hold the Base64 of the given bytes, or nothing when they
        // are empty. A password passed through W is therefore stored in its 1251 form.
        return "[OBJECT" + std::to_string(i) + "]\r\nName=" + W(nameUtf8) + "\r\nIp=" + ip +
               "\r\nPath=" + FolderOf(nameUtf8) + "\r\nComment=" + W(commentUtf8) +
               "\r\nMqttId=" + std::to_string(id) + "\r\nMqttIndex=" + std::to_string(index) +
               "\r\nLogin=" + (login.empty() ? "" : Base64Encode(login)) +
               "\r\nPassword=" + (password.empty() ? "" : Base64Encode(password)) + "\r\n";
    }
    // Replaces the whole settings file with exactly these bytes. Nothing is merged.
    void WriteIni(const std::string& bytes) const { TempDir::WriteFile(IniPath(), bytes); }
    // Returns the raw bytes, so that before/after comparisons catch any rewrite of the file, even
    // one that keeps the same content.
    std::string Ini() const { return TempDir::ReadFile(IniPath()); }
    // Runs zoren-cli as a separate process with this data home and collects its exit status,
    // stdout and stderr.
    CliResult Exec(std::vector<std::string> args) const { return RunCli(home_.Path(), std::move(args)); }

private:
    // Each Home owns its own temporary folder. The round-trip test can then build a second,
    // independent register next to the fixture's one.
    TempDir home_;
};

// The protected base lets each test call Exec, WriteIni and the folder helpers directly, on a
// fresh data home per test.
class Cli : public ::testing::Test, protected Home {};

// Every command must appear in the top-level help, indented by two spaces and followed by a space.
// Its own --help must begin with "zoren-cli <command>". rfind(prefix, 0) == 0 is used as a
// starts-with test.
TEST_F(Cli, HelpListsEveryCommandAndVersionComesFromTheVersionRecord) {
    const CliResult help = Exec({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"list", "read", "write", "check", "export", "import", "diff", "history"}) {
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const CliResult one = Exec({command, "--help"});
        EXPECT_EQ(one.status, 0) << command;
        EXPECT_EQ(one.out.rfind(std::string("zoren-cli ") + command, 0), 0u) << command << ": " << one.out;
    }
    const CliResult version = Exec({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole of stdout is compared, trailing newline included.
    EXPECT_EQ(version.out, "zoren-cli 1.0.0.0\n");
}

// The settings file is written first, so the final comparison shows that no usage error rewrote
// it. The cases cover missing operands, unknown options, a typo (--forse), an option lacking its
// value, and a name given together with --all.
TEST_F(Cli, WrongUsageExitsWithTwoAndTouchesNothing) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 1, 1));
    const std::string before = Ini();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"list", "extra"},
        {"read"},
        {"read", "Дом 1", "--all"},
        {"read", "Дом 1", "Дом 2"},
        {"read", "--all", "--jobs"},
        {"read", "--all", "--jobs", "0"},
        {"read", "--all", "--jobs", "x"},
        {"read", "--bogus", "Дом 1"},
        {"write"},
        {"write", "Дом 1", "--file"},
        {"check"},
        {"check", "--all", "a.json"},
        {"check", "--bogus", "a.json"},
        {"write", "Дом 1", "--forse"},
        {"export", "-o"},
        {"export", "--bogus"},
        {"import"},
        {"import", "a.json", "b.json"},
        {"import", "--merge", "a.json"},
    };
    // Each case must exit with 2, print nothing on stdout, and start its stderr with "zoren-cli: "
    // and a pointer to --help.
    for (const auto& args : cases) {
        std::string shown;
        // Joins the arguments for the failure message; each is followed by a space, so an empty
        // argument list shows as an empty string.
        for (const auto& a : args) shown += a + " ";
        const CliResult r = Exec(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err.rfind("zoren-cli: ", 0), 0u) << shown << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // Checked only once after all cases, because any single case that wrote to the file would
    // already break the equality.
    EXPECT_EQ(Ini(), before);
}

TEST_F(Cli, ListShowsTheTableOfTheMainWindowAlignedOrAsJson) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "Секция А", 1024, 1, "admin", "secret") +
             Section(1, "Склад", "127.0.0.1:1", "", 7, 12));
    const CliResult table = Exec({"list"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              " №  Название  IP Адрес       ID  MQTT  Примечание\n"
              "1.  Дом 1     10.0.0.1     1024     1  Секция А\n"
              "2.  Склад     127.0.0.1:1     7    12\n");

    // The first record has a login and password; the JSON must name neither the field nor its
    // value, while the ordinary fields come out as UTF-8.
    const CliResult json = Exec({"list", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"Name\": \"Дом 1\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"MqttIndex\": 12"), std::string::npos);
    EXPECT_EQ(json.out.find("secret"), std::string::npos) << "credentials never listed";
    EXPECT_EQ(json.out.find("Login"), std::string::npos);
}

TEST_F(Cli, ReadAndWriteTalkToTheControllerAsTheContextMenuDoes) {
    TempDir simDir;
    const std::string docPath = simDir / "mqtt.json";
    const std::string document = "{\"mqtt\": {\"host\": \"broker\", \"port\": 1883}}";
    TempDir::WriteFile(docPath, document);
    SimProcess sim({"--port", "0", "--document", docPath, "--login", "admin", "--password", "пароль"});
    ASSERT_GT(sim.Port(), 0);
    WriteIni(Section(0, "Дом 1", sim.HostPort(), "", 1, 1, "admin", W("пароль")) +
             Section(1, "Склад", "127.0.0.1:1", "", 2, 2));
    // The file that read stores, and that write sends by default, in the controller's folder.
    const std::string file = NativeFolderOf("Дом 1") + "/mqtt.json";

    // The name is found by the register's rule: case and surrounding blanks do not matter.
    CliResult r = Exec({"read", " дом 1 "});
    // The name is given in lower case with blanks around it, yet it still finds "Дом 1".
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Успешно прочитано\n");
    EXPECT_EQ(TempDir::ReadFile(file), document);

    // An unknown name is a runtime failure (1), not a usage error (2).
    r = Exec({"read", "Нет такого"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Нет контроллера: Нет такого\n");

    // --all goes on past an unreachable controller and fails at the end.
    std::filesystem::remove(file);
    // Success lines go to stdout with the name in front, failures to stderr. The file removed just
    // before must be recreated. The exit status is 1 because one controller failed.
    r = Exec({"read", "--all", "--jobs", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Дом 1: Успешно прочитано\n");
    EXPECT_EQ(r.err.rfind("Склад: ", 0), 0u) << r.err;
    EXPECT_EQ(TempDir::ReadFile(file), document);

    // After the write, the simulator's document file holds exactly the bytes that were sent.
    const std::string changed = "{\"mqtt\": {\"host\": \"other\"}}";
    TempDir::WriteFile(file, changed);
    r = Exec({"write", "Дом 1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Успешно записано в ЗОРЕН ...\n");
    EXPECT_EQ(TempDir::ReadFile(docPath), changed);

    // Any other reply is printed as it came, and is no success.
    const std::string broken = simDir / "broken.json";
    // With --force the local checks are skipped, so the controller's own rejection text reaches
    // stdout unchanged. The exit status is 1 and the simulator's document stays as it was.
    TempDir::WriteFile(broken, "{\"mqtt\": tru}");
    r = Exec({"write", "Дом 1", "--file", broken, "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "configuration error: bad value at pos 9\n");
    EXPECT_EQ(TempDir::ReadFile(docPath), changed);

    // A document with errors is refused before anything goes out, unless forced;
    // the controller here would take it (it is valid JSON).
    const std::string cut = simDir / "cut.json";
    const std::string cutDocument = "{\"mqtt\": {\"host\": \"b\",\n  \"port\": 70000}}";
    TempDir::WriteFile(cut, cutDocument);
    // Without --force, the error finding is printed to stderr in the format that check uses, the
    // write is cancelled and nothing goes to stdout.
    r = Exec({"write", "Дом 1", "--file", cut});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(cut + ":2:11: error: порт 70000 вне диапазона 1..65535: превратится в 4464 [port-range]\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("В документе есть ошибки, запись отменена (--force: записать всё равно):\n"
                         "строка 2, столбец 11: порт 70000"),
              std::string::npos) << r.err;
    EXPECT_EQ(TempDir::ReadFile(docPath), changed);
    // The same document with --force is sent and accepted, because it is still valid JSON.
    r = Exec({"write", "Дом 1", "--file", cut, "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::ReadFile(docPath), cutDocument);

    // "Склад" was never read, so it has no local file. The message names the UTF-8 path.
    r = Exec({"write", "Склад"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Нет файла: " + NativeFolderOf("Склад") + "/mqtt.json\n");
}

// A login page or an empty body used to count as a plain success.
TEST_F(Cli, ReadSaysWhenTheReplyIsNotAConfigurationDocument) {
    // Three simulators serve an HTML page, an empty body and a minimal JSON object, one per
    // controller.
    TempDir simDir;
    const std::string page = "<html><body>Login</body></html>";
    TempDir::WriteFile(simDir / "page.html", page);
    TempDir::WriteFile(simDir / "empty.json", "");
    TempDir::WriteFile(simDir / "doc.json", "{}");
    SimProcess html({"--port", "0", "--document", simDir / "page.html"});
    SimProcess empty({"--port", "0", "--document", simDir / "empty.json"});
    SimProcess good({"--port", "0", "--document", simDir / "doc.json"});
    WriteIni(Section(0, "Страница", html.HostPort(), "", 1, 1) + Section(1, "Пусто", empty.HostPort(), "", 2, 2) +
             Section(2, "Дом 1", good.HostPort(), "", 3, 3));

    // Such a reply still exits with 1, but the bytes are stored in mqtt.json all the same.
    CliResult r = Exec({"read", "Страница"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ответ не является документом конфигурации\n");
    EXPECT_EQ(TempDir::ReadFile(NativeFolderOf("Страница") + "/mqtt.json"), page) << "stored as the window stores it";

    // The summary counts the three outcomes separately: 1 read, 2 replies that are not
    // configuration documents, 0 errors.
    r = Exec({"read", "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Дом 1: Успешно прочитано\n");
    EXPECT_EQ(r.err,
              "Страница: ответ не является документом конфигурации\n"
              "Пусто: ответ не является документом конфигурации\n"
              "Прочитано 1 из 3, не документ конфигурации: 2, ошибок: 0\n");
    // An empty reply leaves an empty file, not a missing one.
    EXPECT_EQ(TempDir::ReadFile(NativeFolderOf("Пусто") + "/mqtt.json"), "");
}

// The simulator's fleet as a process: each controller's address and fault, in its order.
class SimFleet {
public:
    // Appends the document and register options to the caller's fault options. SimProcess waits
    // for the simulator's first line, and the register is written before that line, so fleet.ini
    // can be loaded right after construction.
    SimFleet(std::vector<std::string> options, const std::string& document) {
        TempDir::WriteFile(dir_ / "doc.json", document);
        for (std::string o : {"--port", "0", "--document"}) options.push_back(o);
        options.push_back(dir_ / "doc.json");
        options.push_back("--register");
        options.push_back(dir_ / "fleet.ini");
        // The register is written before the first line, which SimProcess waits for.
        sim_ = std::make_unique<SimProcess>(options);
        TFastIniFile ini(dir_ / "fleet.ini");
        ZOREN_OBJECT_LIST list;
        list.Load(ini);
        for (int i = 0; i < list.Count(); ++i) {
            const std::string comment = list.Get(i)->Comment;
            // Keeps the text after the first ": " of each controller's comment as its fault name,
            // for example "x: ok" gives "ok". The order follows the register the simulator wrote.
            controllers_.push_back({list.Get(i)->Ip, comment.substr(comment.find(": ") + 2)});
        }
    }
    // ip is the host:port that a register section's Ip takes; fault is compared with names such as
    // "ok" and "silent".
    struct Controller {
        std::string ip, fault;
    };
    const std::vector<Controller>& Controllers() const { return controllers_; }

private:
    // Declared before sim_, so the simulator is destroyed first (members go in reverse order)
    // while its files still exist.
    TempDir dir_;
    std::unique_ptr<SimProcess> sim_;
    std::vector<Controller> controllers_;
};

// Each controller folder's mqtt.json under root, by folder, with its bytes
// (the history beside it is the history's own business).
std::map<std::string, std::string> ConfigurationsUnder(const std::string& root) {
    // After remove_all, the Objects folder may be missing; the map is then empty instead of the
    // iterator throwing.
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) return files;
    // Only folders with an mqtt.json count, keyed by folder name. Other files beside it, such as
    // the history, are ignored.
    for (const auto& folder : std::filesystem::directory_iterator(root))
        if (std::filesystem::exists(folder.path() / "mqtt.json"))
            files[folder.path().filename().string()] = TempDir::ReadFile(folder.path() / "mqtt.json");
    return files;
}

// libcurl's text of a refused connection names the milliseconds it took.
std::string WithoutTimes(const std::string& text) {
    // Two runs that meet the same refused connection differ only in the measured milliseconds, so
    // both sides are normalised before comparing.
    return std::regex_replace(text, std::regex("after [0-9]+ ms"), "after # ms");
}

// Six controllers, one of them refused and one with an error fault. The [Fleet] section sets
// MaxConnections=2, which the run without --jobs uses.
TEST_F(Cli, ReadAllReadsTheDistrictAtOnceWithTheSingleReadsTexts) {
    const std::string document = W("{\"mqtt\": {\"host\": \"брокер\", \"port\": 1883}}");
    SimFleet fleet({"--fleet", "6", "--refused", "1", "--error", "1"}, document);
    ASSERT_EQ(fleet.Controllers().size(), 6u);
    // The [Fleet] section comes before the OBJECTn sections.
    std::string ini = "[Fleet]\r\nMaxConnections=2\r\n";
    std::vector<std::string> names;
    // Names run from "Дом 1" to "Дом 6" in the simulator's order, with MqttId equal to the index.
    for (std::size_t i = 0; i < 6; ++i) {
        names.push_back("Дом " + std::to_string(i + 1));
        ini += Section(int(i), names.back().c_str(), fleet.Controllers()[i].ip, "", int(i), 1);
    }
    // A record the editor never confirmed: no folder, so no request either.
    ini += "[OBJECT6]\r\nName=" + W("Без папки") + "\r\nIp=" + fleet.Controllers()[0].ip + "\r\nPath=\r\n";
    // The seventh record has an empty Path and reuses the first controller's address. It must
    // produce only its own message, and no file.
    WriteIni(ini);

    // Expected: what the single read prints and writes, controller by controller.
    std::string out, err;
    // The expected output of --all is assembled from single reads. Successful ones add a
    // name-prefixed line to stdout and keep their file bytes. Failed ones contribute their stderr,
    // prefixed with the name.
    std::vector<std::string> singleFiles(6);
    int faulty = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (fleet.Controllers()[i].fault == "ok") {
            EXPECT_EQ(Exec({"read", names[i]}).status, 0) << names[i];
            singleFiles[i] = TempDir::ReadFile(NativeFolderOf(names[i].c_str()) + "/mqtt.json");
            // Looks for everything after the document's opening brace in the stored file, which
            // shows that the simulator's own document came back.
            EXPECT_NE(singleFiles[i].find(document.substr(1)), std::string::npos)
                << "the simulator's own document";
            out += names[i] + ": Успешно прочитано\n";
            continue;
        }
        ++faulty;
        const CliResult single = Exec({"read", names[i]});
        EXPECT_EQ(single.status, 1) << fleet.Controllers()[i].fault;
        EXPECT_NE(single.err, "");
        err += names[i] + ": " + single.err;
    }
    // The fleet options asked for two faulty controllers; the rest of the test counts on that.
    ASSERT_EQ(faulty, 2);
    // The record without a folder is last in the register, so its message is expected last, after
    // all six.
    err += "Без папки: Не задан каталог контроллера \"Без папки\".\n"
           "Откройте его командой \"Изменить ...\" и нажмите OK.\n";
    const std::string objects = DataDir() + "/Objects";
    // Six single reads succeeded four times; the two failures must not have left files behind.
    ASSERT_EQ(ConfigurationsUnder(objects).size(), 4u) << "a failed single read leaves nothing";

    // The same --all run is made with one job, with eight, and with the settings file's default of
    // 2, each time from an empty Objects folder. Output order and file bytes must match the single
    // reads whatever the parallelism.
    std::map<std::string, std::string> first;
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"--jobs", "1"}, {"--jobs", "8"}, {/* the settings file's 2 */}}) {
        std::filesystem::remove_all(objects);
        std::vector<std::string> args{"read", "--all"};
        args.insert(args.end(), jobs.begin(), jobs.end());
        const CliResult r = Exec(args);
        // jobs[1] is the number after --jobs; an empty vector is the default run.
        const std::string shown = jobs.empty() ? "default" : jobs[1];
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.out, out) << shown;
        EXPECT_EQ(WithoutTimes(r.err), WithoutTimes(err)) << shown;
        const auto files = ConfigurationsUnder(objects);
        for (std::size_t i = 0; i < 6; ++i) {
            const std::string file = NativeFolderOf(names[i].c_str()) + "/mqtt.json";
            if (fleet.Controllers()[i].fault == "ok")
                EXPECT_EQ(TempDir::ReadFile(file), singleFiles[i]) << shown << " " << names[i];
            else
                EXPECT_FALSE(std::filesystem::exists(file)) << shown << " " << names[i];
        }
        // The first run's files become the reference that the later runs must match exactly.
        if (first.empty()) first = files;
        EXPECT_EQ(files, first) << shown;
    }
    EXPECT_EQ(first.size(), 4u);

    // Every controller read: success.
    ini = "";
    // The register is rebuilt with only the four good controllers, renumbered through n so the
    // sections run OBJECT0 to OBJECT3 without gaps. The stdout lines are unchanged and the status
    // turns to 0.
    for (std::size_t i = 0, n = 0; i < 6; ++i)
        if (fleet.Controllers()[i].fault == "ok")
            ini += Section(int(n++), names[i].c_str(), fleet.Controllers()[i].ip, "", int(i), 1);
    WriteIni(ini);
    const CliResult r = Exec({"read", "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
}

// One of the three controllers never answers. Interrupting must end the run promptly and keep what
// was already read.
TEST_F(Cli, CtrlCEndsReadAllAtOnceKeepingWhatWasRead) {
    const std::string document = "{\"mqtt\": {\"host\": \"broker\"}}";
    SimFleet fleet({"--fleet", "3", "--silent", "1"}, document);
    ASSERT_EQ(fleet.Controllers().size(), 3u);
    // The silent controller last: the good lines come out while it holds the run.
    std::string ini;
    // The good controllers come first as "Дом 1" and "Дом 2", the silent one last as "Тишина", so
    // the two success lines appear while it is still pending.
    int n = 0;
    for (const auto& c : fleet.Controllers()) {
        if (c.fault != "ok") continue;
        ini += Section(n, ("Дом " + std::to_string(n + 1)).c_str(), c.ip, "", n, 1);
        ++n;
    }
    for (const auto& c : fleet.Controllers())
        if (c.fault == "silent") ini += Section(n++, "Тишина", c.ip, "", 9, 1);
    ASSERT_EQ(n, 3);
    WriteIni(ini);

    // The single-read bytes are kept as a reference, then Objects is removed, so anything present
    // afterwards was written by the interrupted run.
    std::string files[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = "Дом " + std::to_string(i + 1);
        EXPECT_EQ(Exec({"read", name}).status, 0);
        files[i] = TempDir::ReadFile(NativeFolderOf(name.c_str()) + "/mqtt.json");
    }
    std::filesystem::remove_all(DataDir() + "/Objects");

    // ReadLine waits for each line, so SIGINT is sent only after both good controllers have been
    // reported.
    CliProcess cli(DataHome(), {"read", "--all"});
    EXPECT_EQ(cli.ReadLine(), "Дом 1: Успешно прочитано\n");
    EXPECT_EQ(cli.ReadLine(), "Дом 2: Успешно прочитано\n");
    cli.Signal(SIGINT);
    const CliResult r = cli.Wait();
    // Cancelled is a failure. stdout holds nothing beyond the two lines already taken by ReadLine.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Cancelled, not timed out: the silent controller would take the 30 s stall.
    EXPECT_EQ(r.err, "Тишина: отменено\nОтменено. Прочитано 2 из 3, ошибок: 0, не выполнено: 1\n");
    // Both completed reads keep exactly the bytes that a single read produces.
    EXPECT_EQ(TempDir::ReadFile(NativeFolderOf("Дом 1") + "/mqtt.json"), files[0]);
    EXPECT_EQ(TempDir::ReadFile(NativeFolderOf("Дом 2") + "/mqtt.json"), files[1]);
    // The silent controller's folder may exist, but it must hold no file.
    const std::string silent = NativeFolderOf("Тишина");
    EXPECT_TRUE(!std::filesystem::exists(silent) || std::filesystem::is_empty(silent))
        << "nothing half-written";
}

// Each case gives a file's bytes, the expected exit status and stdout. Lines starting with ':' get
// the file path put in front, and every '@' is replaced by the path as well.
TEST_F(Cli, CheckPrintsFindingsAsCompilersDoAndExitsByTheirSeverity) {
    const std::string dir = DataHome();
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string out;  // lines after "<file>", then the summary lines
    } cases[] = {
        {"good.json",
         "{\"mqtt\": {\"host\": \"broker\", \"port\": 8883},\n \"buildings\": [{\"id\": \"дом-0\", "
         "\"connection\": {\"type\": \"ravikgw\"},\n  \"devices\": [{\"type\": \"SYS\"}, {\"type\": "
         "\"VELT\", \"addr\": 1}, {\"type\": \"VELT\", \"addr\": 2}]}]}",
         0,
         "Брокер MQTT: broker:8883\nЗданий: 1, первое: дом-0 (ravikgw)\nБлоков: 3 (SYS 1, VELT 2, RUML 0)\n"
         "Проверено: 1; ошибок: 0, предупреждений: 0, замечаний: 0\n"},
        // Warnings alone: exit 0, and the summary in UTF-8 from a 1251 file.
        {"warned.json", W("{\"mqtt\": {\"host\": \"b\"}, \"buildings\": [{\"id\": \"дом-1\", \"devices\": [{\"type\": \"sys\"}]}]}"),
         0,
         ":1:66: warning: в \"devices\" нет ни одного блока SYS, VELT или RUML [no-blocks]\n"
         "@:1:76: warning: тип блока \"sys\" неизвестен: блок пропускается — возможно, \"SYS\"? [block-type]\n"
         "Брокер MQTT: b:1883\nЗданий: 1, первое: дом-1 ()\nБлоков: 0 (SYS 0, VELT 0, RUML 0)\n"
         "Проверено: 1; ошибок: 0, предупреждений: 2, замечаний: 0\n"},
        // The column counts characters: the Cyrillic letters before the fault are two bytes each.
        {"utf8.json", "{\"a\": \"ёж\", \"b\": tru}", 1,
         ":1:18: error: bad value at pos 19 [json-syntax]\nПроверено: 1; ошибок: 1, предупреждений: 0, замечаний: 0\n"},
        {"bom.json", "\xEF\xBB\xBF{\"mqtt\": {\"host\": \"b\"}, \"buildings\": [{\"devices\": [{\"type\": \"SYS\"}]}]}", 1,
         ":1:1: error: файл начинается с метки порядка байтов UTF-8 [byte-order-mark]\n"
         "Проверено: 1; ошибок: 1, предупреждений: 0, замечаний: 0\n"},
    };
    // Each file is written into the data home and checked on its own; stderr must stay empty for
    // all of them.
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        TempDir::WriteFile(path, c.bytes);
        const CliResult r = Exec({"check", path});
        EXPECT_EQ(r.status, c.status) << c.name;
        std::string expected = c.out;
        // Every expected text is non-empty, so expected[0] is always valid here.
        if (expected[0] == ':') expected = path + expected;
        // Replaces every '@', which marks a second finding line for the same file.
        for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, path);
        EXPECT_EQ(r.out, expected) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
    // --strict makes the warnings count.
    EXPECT_EQ(Exec({"check", "--strict", dir + "/warned.json"}).status, 1);
    EXPECT_EQ(Exec({"check", "--strict", dir + "/good.json"}).status, 0);

    // Every file is checked though an earlier one is missing or no file at all; a FIFO never blocks.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder");
    // The missing file, the FIFO and the folder are each reported on stderr, and the checks go on.
    // Only good.json and utf8.json are counted ("Проверено: 2"), and utf8.json's error gives
    // status 1.
    const CliResult many =
        Exec({"check", dir + "/none.json", dir + "/fifo", dir + "/folder", dir + "/good.json", dir + "/utf8.json"});
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "Нет файла: " + dir + "/none.json\n" + dir +
                            "/fifo: Не обычный файл (канал, устройство или сокет): не проверяется\n" + dir +
                            "/folder: Это папка, а не файл\n");
    EXPECT_EQ(many.out, dir + "/utf8.json:1:18: error: bad value at pos 19 [json-syntax]\n"
                              "Проверено: 2; ошибок: 1, предупреждений: 0, замечаний: 0\n");
    // root ignores permission bits, so the denied case can be tested only under another user. The
    // permissions are restored afterwards.
    if (::geteuid() != 0) {
        std::filesystem::permissions(dir + "/good.json", std::filesystem::perms::none);
        const CliResult denied = Exec({"check", dir + "/good.json"});
        EXPECT_EQ(denied.status, 1);
        EXPECT_EQ(denied.err, dir + "/good.json: Нет доступа (Permission denied)\n");
        std::filesystem::permissions(dir + "/good.json", std::filesystem::perms::owner_all);
    }

    // --json: the same findings, machine-readable.
    const CliResult json = Exec({"check", "--json", dir + "/warned.json"});
    // The finding's column 76 corresponds to offset 75 (0-based, all ASCII before it). Its length
    // of 5 is "\"sys\"" with its quotes, so endColumn is 76 + 5 = 81.
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"severity\": \"warning\", \"rule\": \"block-type\", \"line\": 1, \"column\": 76, "
                            "\"endLine\": 1, \"endColumn\": 81, \"offset\": 75, \"length\": 5, "
                            "\"path\": \"buildings/0/devices/0/type\", \"message\": \"тип блока \\\"sys\\\" неизвестен: "
                            "блок пропускается — возможно, \\\"SYS\\\"?\", \"suggestion\": \"SYS\"}"),
              std::string::npos)
        << json.out;
    // The totals close the JSON document after the findings array.
    EXPECT_NE(json.out.find("], \"errors\": 0, \"warnings\": 2, \"notes\": 0}\n"), std::string::npos) << json.out;
}

// "Дом 1" and "Дом 2" share MqttId 5 and index 1 and have identical documents, so each gets both
// cross-register warnings naming the other. "Склад" has no file and is reported on stdout with its
// name in front.
TEST_F(Cli, CheckAllChecksEveryControllerWithTheRulesAcrossTheRegister) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 5, 1) + Section(1, "Дом 2", "10.0.0.2", "", 5, 1) +
             Section(2, "Склад", "10.0.0.3", "", 6, 1));
    const std::string before = Ini();
    // Creates the controller's folder and writes its mqtt.json, as a read would.
    auto put = [&](const char* name, const std::string& bytes) {
        std::filesystem::create_directories(NativeFolderOf(name));
        TempDir::WriteFile(NativeFolderOf(name) + "/mqtt.json", bytes);
    };
    const std::string doc =
        "{\"mqtt\": {\"host\": \"b\", \"willTopic\": \"z/1\"}, \"buildings\": [{\"devices\": [{\"type\": \"SYS\"}]}]}";
    put("Дом 1", doc);
    put("Дом 2", doc);
    const CliResult r = Exec({"check", "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string one = NativeFolderOf("Дом 1") + "/mqtt.json", two = NativeFolderOf("Дом 2") + "/mqtt.json";
    // Column 37 is the opening quote of the "z/1" value of willTopic. Warnings alone leave the
    // status at 0.
    EXPECT_EQ(r.out, one + ":1:1: warning: те же MqttId и MqttIndex и у контроллера Дом 2 [same-mqtt-id]\n" + one +
                         ":1:37: warning: та же тема завещания и у контроллера Дом 2 [same-will-topic]\n" + two +
                         ":1:1: warning: те же MqttId и MqttIndex и у контроллера Дом 1 [same-mqtt-id]\n" + two +
                         ":1:37: warning: та же тема завещания и у контроллера Дом 1 [same-will-topic]\n"
                         "Склад: Нет файла: " + NativeFolderOf("Склад") + "/mqtt.json\n"
                         "Проверено: 2; ошибок: 0, предупреждений: 4, замечаний: 0\n");
    // check --all only reads the settings file; the file must not change.
    EXPECT_EQ(Ini(), before);
}

// Everything of a section but its Path, which belongs to the data folder.
std::string WithoutPaths(std::string ini) {
    // Drops every line that begins with "Path=" and keeps all other lines with their CRLF. A last
    // line without '\n' is kept too.
    std::string out;
    std::size_t at = 0;
    while (at < ini.size()) {
        std::size_t end = ini.find('\n', at);
        end = end == std::string::npos ? ini.size() : end + 1;
        // compare at offset at with length 5 matches only at the start of a line.
        if (ini.compare(at, 5, "Path=") != 0) out += ini.substr(at, end - at);
        at = end;
    }
    return out;
}

TEST_F(Cli, RegisterRoundTripsThroughExportAndImportByteForByte) {
    // Every byte of the code page that a settings value can hold survives the trip.
    std::string comment = W("Ёлка «ёж» №5 ") + "\"q\" \\ tab\tx";
    for (int b = 0x80; b <= 0xFF; ++b) comment += char(b);
    // MqttId -5 and 2147483647 cover a negative value and the largest 32-bit one, MqttIndex 0 a
    // zero.
    const std::string original =
        Section(0, "Дом 1. Секция: А/Б", "10.0.0.1:8080", "", -5, 3, "admin", W("пароль")) +
        Section(1, "Щитовая", "10.0.0.2", "", 2147483647, 0);
    std::string ini = original;
    // find returns the first "Comment=", so only the first section gets the comment; the second
    // keeps an empty one.
    ini.replace(ini.find("Comment=") + 8, 0, comment);
    WriteIni(ini);
    TempDir out;
    const std::string file = out / "register.json";
    // An export that includes passwords must be created readable and writable by the owner only,
    // mode 0600.
    CliResult r = Exec({"export", "--with-passwords", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A second, independent data home, so the import starts from an empty register.
    Home second;
    r = second.Exec({"import", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Добавлен: Дом 1. Секция: А/Б\nДобавлен: Щитовая\nДобавлено: 2, заменено: 0, пропущено: 0\n");
    const std::string imported = second.Ini();
    // Every byte apart from Path must survive. Path is rebuilt from the folder rule in the
    // importing data home, and that folder is created.
    EXPECT_EQ(WithoutPaths(imported), WithoutPaths(ini));
    // The folder rule of the editor, in the importing data folder.
    EXPECT_NE(imported.find("Path=" + second.FolderOf("Дом 1. Секция: А/Б") + "\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(second.NativeFolderOf("Дом 1. Секция: А/Б")));

    // Output that cannot be written (here a full disk) is no success.
    r = RunCli(second.DataHome(), {"export"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Не удалось вывести результат\n");

    // Without --with-passwords the document holds no credentials at all.
    r = Exec({"export"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Login"), std::string::npos);
    EXPECT_EQ(r.out.find("Password"), std::string::npos);
}

// Names match ignoring case and surrounding blanks. " дом 1" clashes with the existing "Дом 1",
// and "НОВЫЙ" with "Новый" added earlier in the same document. "   " is not a valid name, giving 1
// added and 3 skipped.
TEST_F(Cli, ImportSkipsTakenNamesOrReplacesThemKeepingAbsentCredentials) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "old", 1, 1, "admin", "secret"));
    TempDir dir;
    const std::string file = dir / "in.json";
    TempDir::WriteFile(
        file,
        "{\"controllers\": [{\"Name\": \" дом 1\", \"Ip\": \"10.9.9.9\", \"Comment\": \"new\"},"
        " {\"Name\": \"Новый\", \"MqttId\": 5}, {\"Name\": \"   \"}, {\"Name\": \"НОВЫЙ\"}]}");
    CliResult r = Exec({"import", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Добавлен: Новый\nДобавлено: 1, заменено: 0, пропущено: 3\n");
    EXPECT_EQ(
        r.err,
        "Пропущен, имя занято:  дом 1\nПропущен, имя занято: НОВЫЙ\nПропущен, недопустимое имя: \"   \"\n");
    std::string ini = Ini();
    // The original first section must still lead the file byte for byte.
    EXPECT_EQ(ini.substr(0, Section(0, "Дом 1", "10.0.0.1", "old", 1, 1, "admin", "secret").size()),
              Section(0, "Дом 1", "10.0.0.1", "old", 1, 1, "admin", "secret"));
    EXPECT_NE(ini.find("[OBJECT1]\r\nName=" + W("Новый")), std::string::npos);

    // With --replace, " дом 1" replaces OBJECT0, taking the name as written, and "Новый" and then
    // "НОВЫЙ" each replace the record from the first run. The blank name is still skipped: 0
    // added, 3 replaced, 1 skipped, and no OBJECT2.
    r = Exec({"import", file, "--replace"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Заменён:  дом 1\nЗаменён: Новый\nЗаменён: НОВЫЙ\nДобавлено: 0, заменено: 3, пропущено: 1\n");
    ini = Ini();
    EXPECT_NE(ini.find("[OBJECT0]\r\nName=" + W(" дом 1") + "\r\nIp=10.9.9.9\r\n"), std::string::npos) << ini;
    // The document named no credentials: the replaced record keeps its own.
    EXPECT_NE(ini.find("Login=" + Base64Encode("admin") + "\r\nPassword=" + Base64Encode("secret")),
              std::string::npos);
    EXPECT_EQ(ini.find("[OBJECT2]"), std::string::npos);

    TempDir::WriteFile(file, "{\"controllers\": [\n{\"Name\": tru}]}");
    r = Exec({"import", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, file + ":2:10: bad value at pos 27\n");
}

// While another process holds the register lock, import is refused and leaves the file alone, yet
// list and export still work.
TEST_F(Cli, ALockHeldElsewhereRefusesImportWhileReadingGoesOn) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 1, 1));
    const std::string before = Ini();
    TempDir dir;
    const std::string file = dir / "in.json";
    TempDir::WriteFile(file, "{\"controllers\": [{\"Name\": \"Новый\"}]}");

    // Another process holds the lock, as a running window does.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the lock on the 1251 data folder with a trailing slash and reports 'y' or
    // 'n' through the pipe.
    const pid_t holder = ::fork();
    if (holder == 0) {
        TRegisterLock lock;
        // pause keeps the child alive, so the lock stays held. _exit skips atexit handlers and
        // static destructors that belong to the test process.
        const char c = lock.TryAcquire(Utf8ToCp1251(DataDir()) + "/") ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the import below runs only once the lock is really
    // held.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // If the child failed to take the lock, the refusal below would prove nothing.
    ASSERT_EQ(c, 'y');

    // Import ends with status 1 and the message, and the register stays byte-identical.
    CliResult r = Exec({"import", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Реестр открыт в окне программы: импорт возможен, когда оно закрыто\n");
    EXPECT_EQ(Ini(), before);
    r = Exec({"list"});
    EXPECT_EQ(r.status, 0);
    r = Exec({"export"});
    EXPECT_EQ(r.status, 0);

    // The system drops the lock of a process that dies, however it dies.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // After SIGKILL and waitpid, the lock is gone without the child ever releasing it, and the
    // import succeeds.
    r = Exec({"import", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Ini().find(W("Новый")), std::string::npos);
}

// Names and comments 1251 cannot hold used to be stored with "?" in their place.
TEST_F(Cli, ImportRefusesTextsThe1251RegisterCannotHold) {
    // Ω and the emoji have no 1251 form, so the whole document is refused. Records are numbered
    // from 1 and the unmappable characters are shown as '?'. "Ёлка №1" in record 1 fits and is not
    // listed.
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 1, 1));
    const std::string before = Ini();
    TempDir dir;
    const std::string file = dir / "reg.json";
    TempDir::WriteFile(file,
                       "{\"controllers\": [{\"Name\": \"Новый\", \"Comment\": \"Ёлка №1\"},"
                       " {\"Name\": \"Дом Ω\"}, {\"Name\": \"Склад\", \"Comment\": \"ключ 🔑\"}]}");
    const CliResult r = Exec({"import", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, file +
                         ": Импорт не выполнен: в кодировке Windows-1251 нет символов этих текстов (показаны как "
                         "\"?\"):\nзапись 2, название \"Дом ?\"\nзапись 3, примечание \"ключ ?\"\n");
    EXPECT_EQ(Ini(), before);
}

// A document of the controller's, 1251 text as it stores it.
std::string ControllerDocument() {
    return W(
        "{\n"
        "  \"mqtt\": {\n"
        "    \"host\": \"broker\",\n"
        "    \"port\": 1883,\n"
        "    \"client\": \"Дом 1\",\n"
        "    \"user\": \"zoren\",\n"
        "    \"keepalive\": 60\n"
        "  },\n"
        "  \"buildings\": []\n"
        "}\n");
}

// The simulator serves the same document that the local file holds, so the first diff exits 0 with
// no output.
TEST_F(Cli, DiffShowsWhatAWriteWouldChangeAndChangesNothing) {
    TempDir simDir;
    const std::string docPath = simDir / "mqtt.json";
    TempDir::WriteFile(docPath, ControllerDocument());
    SimProcess sim({"--port", "0", "--document", docPath, "--login", "admin", "--password", "пароль"});
    ASSERT_GT(sim.Port(), 0);
    WriteIni(Section(0, "Дом 1", sim.HostPort(), "", 1, 1, "admin", W("пароль")));
    const std::string folder = NativeFolderOf("Дом 1"), file = folder + "/mqtt.json";
    std::filesystem::create_directories(folder);

    TempDir::WriteFile(file, ControllerDocument());
    CliResult r = Exec({"diff", "дом 1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    std::string local = ControllerDocument();
    local.replace(local.find(W("Дом 1")), W("Дом 1").size(), W("Склад"));
    TempDir::WriteFile(file, local);
    r = Exec({"diff", "Дом 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "--- Дом 1: http://" + sim.HostPort() +
                         "/configuration\n"
                         "+++ " +
                         file +
                         "\n"
                         "@@ -2,7 +2,7 @@\n"
                         "   \"mqtt\": {\n"
                         "     \"host\": \"broker\",\n"
                         "     \"port\": 1883,\n"
                         "-    \"client\": \"Дом 1\",\n"
                         "+    \"client\": \"Склад\",\n"
                         "     \"user\": \"zoren\",\n"
                         "     \"keepalive\": 60\n"
                         "   },\n");
    // Neither the file nor the history is touched.
    EXPECT_EQ(TempDir::ReadFile(file), local);
    // diff must not create a history folder, and it must not send anything to the controller.
    EXPECT_FALSE(std::filesystem::exists(folder + "/history"));
    EXPECT_EQ(TempDir::ReadFile(docPath), ControllerDocument());
}

// A UTF-8 document used to print as if it were 1251 ("РѕС‚РєР»СЋС‡С‘РЅ").
TEST_F(Cli, DiffPrintsEachSideByTheOneDecodingRule) {
    // The remote document is UTF-8, while the local one is 1251 and lacks its final line break.
    TempDir simDir;
    const std::string docPath = simDir / "mqtt.json";
    TempDir::WriteFile(docPath, "{\n  \"state\": \"отключён\",\n  \"x\": 1\n}\n");  // UTF-8
    SimProcess sim({"--port", "0", "--document", docPath});
    ASSERT_GT(sim.Port(), 0);
    WriteIni(Section(0, "Дом 1", sim.HostPort(), "", 1, 1));
    const std::string folder = NativeFolderOf("Дом 1"), file = folder + "/mqtt.json";
    std::filesystem::create_directories(folder);

    TempDir::WriteFile(file, W("{\n  \"state\": \"отключён\",\n  \"x\": 2\n}"));  // 1251, no final break
    CliResult r = Exec({"diff", "Дом 1"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The four-line file differs on its last two lines. Since the local side ends without a
    // newline, the marker follows its last "+" line.
    EXPECT_EQ(r.out, "--- Дом 1: http://" + sim.HostPort() + "/configuration\n+++ " + file +
                         "\n@@ -1,4 +1,4 @@\n {\n   \"state\": \"отключён\",\n-  \"x\": 1\n-}\n+  \"x\": 2\n+}\n"
                         "\\ Нет перевода строки в конце файла\n");

    // The same text in the other encoding: no line differs, the encoding is named.
    TempDir::WriteFile(file, W("{\n  \"state\": \"отключён\",\n  \"x\": 1\n}\n"));
    // Identical text in different encodings still exits with 1, and only the encoding difference
    // is reported.
    r = Exec({"diff", "Дом 1"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Тексты совпадают, различается только кодировка\n");
}

// A wrong password and an address nothing answers on: diff must fail with the same stderr as read
// for the same controller.
TEST_F(Cli, DiffFailsWithTheReadCommandsMessages) {
    TempDir simDir;
    const std::string docPath = simDir / "mqtt.json";
    TempDir::WriteFile(docPath, ControllerDocument());
    SimProcess sim({"--port", "0", "--document", docPath, "--login", "admin", "--password", "пароль"});
    ASSERT_GT(sim.Port(), 0);
    WriteIni(Section(0, "Чужой пароль", sim.HostPort(), "", 1, 1, "admin", "wrong") +
             Section(1, "Выключен", "127.0.0.1:1", "", 2, 2));
    // A local "{}" is written first, so diff gets past the local file check and fails only on the
    // request.
    for (const char* name : {"Чужой пароль", "Выключен"}) {
        const std::string folder = NativeFolderOf(name);
        std::filesystem::create_directories(folder);
        TempDir::WriteFile(folder + "/mqtt.json", "{}");
        const CliResult diff = Exec({"diff", name});
        const CliResult read = Exec({"read", name});
        EXPECT_EQ(diff.status, 1) << name;
        EXPECT_EQ(diff.out, "") << name;
        EXPECT_NE(diff.err, "") << name;
        EXPECT_EQ(WithoutTimes(diff.err), WithoutTimes(read.err)) << name;
    }
    // With the local file gone, diff fails before any request and names the missing path.
    std::filesystem::remove(NativeFolderOf("Выключен") + "/mqtt.json");
    const CliResult r = Exec({"diff", "Выключен"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Нет файла: " + NativeFolderOf("Выключен") + "/mqtt.json\n");
}

// Before any read the history folder is absent, and that is reported on stdout with status 0, not
// as an error.
TEST_F(Cli, HistoryListsTheReadsAndWritesNewestFirst) {
    TempDir simDir;
    const std::string docPath = simDir / "mqtt.json";
    TempDir::WriteFile(docPath, ControllerDocument());
    SimProcess sim({"--port", "0", "--document", docPath});
    ASSERT_GT(sim.Port(), 0);
    WriteIni(Section(0, "Дом 1", sim.HostPort(), "", 1, 1));
    const std::string file = NativeFolderOf("Дом 1") + "/mqtt.json";

    CliResult r = Exec({"history", "Дом 1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Версий нет: " + NativeFolderOf("Дом 1") + "/history\n");

    // One read, one forced write that the controller rejects and one accepted write make three
    // entries.
    ASSERT_EQ(Exec({"read", "Дом 1"}).status, 0);
    TempDir::WriteFile(file, "{\"mqtt\": tru}");
    ASSERT_EQ(Exec({"write", "Дом 1", "--force"}).status, 1);
    TempDir::WriteFile(file, "{}");
    ASSERT_EQ(Exec({"write", "Дом 1"}).status, 0);

    r = Exec({"history", "Дом 1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Times vary; everything else is byte for byte.
    const std::string shown =
        std::regex_replace(r.out, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"), "T");
    // Newest first. The sizes are the bytes sent or received: 2 for "{}" and 13 for "{\"mqtt\":
    // tru}". The read's size is the document's length and its reply column is empty.
    EXPECT_EQ(shown,
              "Время                    Что сделано                     Размер, байт  Ответ контроллера\n"
              "T  Записана в контроллер                      2  configuration is correct\n"
              "T  Записана, контроллер не принял            13  configuration error: bad value at pos 9\n"
              "T  Прочитана из контроллера                 " +
                  std::to_string(ControllerDocument().size()) + "\n");

    // The table's time is local; the JSON gives both. A zone five hours east of UTC tells them apart.
    ::setenv("TZ", "<+05>-5", 1);
    // In POSIX, TZ "<+05>-5" means five hours ahead of UTC. The regex takes the hour of Time and
    // of TimeUtc, so UTC 22 must show local (22 + 5) % 24 = 3.
    r = Exec({"history", "Дом 1", "--json"});
    ::unsetenv("TZ");
    EXPECT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex("\"Time\": \"[-0-9]+ (\\d\\d):[^\"]*\", \"TimeUtc\": \"[-0-9]+ (\\d\\d):")))
        << r.out;
    EXPECT_EQ((std::stoi(m[2]) + 5) % 24, std::stoi(m[1]));
    // The reply keeps its CRLF, escaped in JSON, and the accepted write says so.
    EXPECT_NE(r.out.find("\"Source\": \"write\", \"Text\": \"Записана в контроллер\", \"Size\": 2, "
                         "\"Accepted\": true, \"Reply\": \"configuration is correct\\r\\n\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"Source\": \"read\""), std::string::npos);
    // The single read entry is the last "Source" in the output, which shows that the oldest entry
    // comes last.
    EXPECT_EQ(r.out.find("\"Source\": \"read\""), r.out.rfind("\"Source\"")) << "oldest last";
}

// A UTF-8 reply used to print as if it were 1251.
TEST_F(Cli, HistoryRepliesAreDecodedByTheOneRule) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 1, 1));
    // Entries are written directly through the history in the 1251 folder path, with no controller
    // involved.
    TConfigHistory history(FolderOf("Дом 1"));
    std::string error;
    // Both replies are recorded with accepted false; one reply is in 1251 and the other in UTF-8.
    ASSERT_TRUE(history.Add(THistorySource::Write, "{}", W("ошибка 1251\r\n"), false, error)) << error;
    ASSERT_TRUE(history.Add(THistorySource::Write, "{}", "ошибка UTF-8\r\n", false, error)) << error;

    CliResult r = Exec({"history", "Дом 1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each reply must be printed in UTF-8 both in the table and in JSON, whichever encoding it was
    // stored in.
    EXPECT_NE(r.out.find("  ошибка UTF-8\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ошибка 1251\n"), std::string::npos) << r.out;
    r = Exec({"history", "Дом 1", "--json"});
    EXPECT_NE(r.out.find("\"Reply\": \"ошибка UTF-8\\r\\n\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Reply\": \"ошибка 1251\\r\\n\""), std::string::npos) << r.out;
}

// diff and history take exactly one name: none, two, --json for diff or --all for history are
// usage errors (2) with nothing on stdout. An unknown name is a runtime failure (1).
TEST_F(Cli, DiffAndHistoryNeedOneName) {
    WriteIni(Section(0, "Дом 1", "10.0.0.1", "", 1, 1));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"diff"},
                                               {"diff", "Дом 1", "Дом 2"},
                                               {"diff", "Дом 1", "--json"},
                                               {"history"},
                                               {"history", "--all"}}) {
        const CliResult r = Exec(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
    }
    const CliResult r = Exec({"history", "Нет такого"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Нет контроллера: Нет такого\n");
}

}  // namespace
