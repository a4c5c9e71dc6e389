// The register survives however the run ends: every confirmed change is in the
// settings file at once, a termination signal or a session's end goes through
// the close handling, a kill leaves a whole file, and the temporary files of
// interrupted saves are gone at the next start.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/TRunEnding.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "editor/ConfigDrafts.h"
#include "platform/SaveLeftovers.h"
#include "registry/TFormEditor.h"
#include "support/MainWindowRun.h"
#include "support/ModalAnswerer.h"
#include "support/OtherAccount.h"
#include "support/ProgramProcess.h"

namespace {

std::string Register(const std::vector<std::string>& names) {
    std::string ini;
    for (std::size_t i = 0; i < names.size(); ++i)
        ini += "[OBJECT" + std::to_string(i) + "]\r\nName=" + names[i] + "\r\nIp=10.0.0." +
               std::to_string(i % 250) + "\r\nMqttId=" + std::to_string(100 + i % 7) +
               "\r\nComment=" + std::to_string(i) + "\r\n";
    return ini;
}

// 1251 names from UTF-8 source text.
std::vector<std::string> Names(std::initializer_list<const char*> utf8) {
    std::vector<std::string> names;
    for (const char* n : utf8) names.push_back(Utf8ToCp1251(n));
    return names;
}

std::vector<std::string> StoredNames(TFastIniFile& ini) {
    ZOREN_OBJECT_LIST list;
    list.Load(ini);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Get(i)->Name);
    return names;
}

std::vector<std::string> Leftovers(const std::string& folder, const std::string& target) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (fs1251::IsSaveLeftoverName(entry.path().filename().string(), target))
            found.push_back(entry.path().filename().string());
    return found;
}

// --- in the test's own process ---

class SavedChanges : public MainWindowRun {};

// Each confirmed change is on disk before the close, byte for byte what the close then writes.
TEST_F(SavedChanges, EveryConfirmedChangeIsWrittenAsTheCloseWritesIt) {
    auto dialog = [](std::function<void(TFormEditor*)> fill) {
        return [fill](TFormZorenMain& w) {
            ModalAnswerer answerer;
            answerer.Then([fill](QWidget* modal) {
                auto* editor = static_cast<TFormEditor*>(modal);
                fill(editor);
                editor->ButtonOK->click();
            });
            if (w.SelectedRow() < 0)
                w.mAddClick();
            else
                w.mEditClick();
        };
    };
    struct Case {
        const char* change;
        int row;
        std::function<void(TFormZorenMain&)> act;
        std::vector<std::string> names;
    } cases[] = {
        {"add", -1, dialog([](TFormEditor* e) { e->EditName->setText(ToQString("Гараж"_w)); }),
         Names({"Вокзал", "Арка", "Башня", "Гараж"})},
        {"change", 1, dialog([](TFormEditor* e) { e->EditName->setText(ToQString("Аптека"_w)); }),
         Names({"Вокзал", "Аптека", "Башня"})},
        {"delete", 1, [](TFormZorenMain& w) { w.mDeleteClick(); }, Names({"Вокзал", "Башня"})},
        {"move up", 2, [](TFormZorenMain& w) { w.pmUpClick(); }, Names({"Вокзал", "Башня", "Арка"})},
        {"move down", 0, [](TFormZorenMain& w) { w.pmDownClick(); }, Names({"Арка", "Вокзал", "Башня"})},
        {"sort", -1, [](TFormZorenMain& w) { w.ListView1ColumnClick(2); },
         Names({"Арка", "Башня", "Вокзал"})},
    };
    for (const Case& c : cases) {
        WriteIni(Register(Names({"Вокзал", "Арка", "Башня"})));
        TFormZorenMain& w = Start();
        w.SelectRow(c.row);
        c.act(w);
        const std::string written = TempDir::ReadFile(IniPath());
        EXPECT_EQ(StoredNames(*ReadIni()), c.names) << c.change;
        Stop();
        EXPECT_EQ(written, TempDir::ReadFile(IniPath())) << c.change;
    }
}

// The session manager's request for the data writes the file and leaves the run going;
// while a command's window is open the register may hold an unconfirmed record, so nothing is written.
TEST_F(SavedChanges, SessionCommitWritesOutsideCommands) {
    TFormZorenMain& w = Start();
    w.ListView1->setColumnWidth(2, 301);
    TRunEnding::CommitData();
    EXPECT_EQ(ReadIni()->ReadInteger("ListView", "ListView1_col3", 0), 301);
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(IniFile);

    w.ListView1->setColumnWidth(2, 302);
    ModalAnswerer answerer;
    answerer.Then([](QWidget* modal) {
        TRunEnding::CommitData();
        modal->close();
    });
    ShowInfoMessage(&w, "x", "y");
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(ReadIni()->ReadInteger("ListView", "ListView1_col3", 0), 301);
}

TEST_F(SavedChanges, StartRemovesOnlyLeftoversOfInterruptedSaves) {
    const std::string data = Home().Path() + "/ZorEN_MQTT";
    const std::string folder = data + "/Objects/Дом 1";
    std::filesystem::create_directories(folder);
    WriteIni("[OBJECT0]\r\nName=" + std::string("Дом 1"_w) + "\r\nPath=" + Utf8ToCp1251(folder) + "\r\n");
    // Left by a run that has ended: a process id no process has now, or written long ago.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string endedRun = ".tmp" + std::to_string(ended) + "-5";
    const std::string liveRun = ".tmp" + std::to_string(::getpid()) + "-6";
    const std::vector<std::string> removed = {"ZorEN_MQTT.ini" + endedRun, "setup.exe.tmp0",
                                              "Objects/Дом 1/mqtt.json.tmp23", "Objects/Дом 1/mqtt.json" + endedRun};
    const std::vector<std::string> kept = {"ZorEN_MQTT.ini.tmp",
                                           "ZorEN_MQTT.ini.bak",
                                           "notes.tmp1",
                                           "mqtt.json.tmp5",
                                           "Objects/Дом 1/mqtt.json",
                                           "Objects/Дом 1/mqtt.json.tmp042",
                                           "Objects/Дом 1/ZorEN_MQTT.ini.tmp7",
                                           "Objects/Дом 1/mqtt.json" + liveRun,  // a save in progress
                                           "Objects/Дом 1/mqtt.json.tmp24"};     // an older version's, just now
    for (const std::string& name : removed) TempDir::WriteFile(data + "/" + name, "x");
    for (const std::string& name : kept) TempDir::WriteFile(data + "/" + name, "x");
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"setup.exe.tmp0", "Objects/Дом 1/mqtt.json.tmp23"})
        std::filesystem::last_write_time(data + "/" + name, longAgo);
    Start();
    // The controllers' folders are swept a second after the window is up, between events.
    for (int i = 0; i < 500 && std::filesystem::exists(data + "/" + removed[2]); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(data + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(data + "/" + name)) << name;
}

// An older version left the data folder, the settings file and the controllers' files
// readable by every local account; the start makes them private (the folders in slices).
TEST_F(SavedChanges, StartMakesWhatAnOlderVersionLeftPrivate) {
    const std::string data = Home().Path() + "/ZorEN_MQTT";
    const std::string folder = data + "/Objects/Дом 1";
    std::filesystem::create_directories(folder + "/history");
    WriteIni("[OBJECT0]\r\nName=" + std::string("Дом 1"_w) + "\r\nPath=" + Utf8ToCp1251(folder) +
             "\r\nPassword=c2VjcmV0\r\n");
    TempDir::WriteFile(folder + "/mqtt.json", R"({"http":{"password":"secret"}})");
    TempDir::WriteFile(folder + "/history/20240101-000000-000-0-read.json", "{}");
    const std::vector<std::string> files = {data + "/ZorEN_MQTT.ini", folder + "/mqtt.json",
                                            folder + "/history/20240101-000000-000-0-read.json"};
    const std::vector<std::string> folders = {data, data + "/Objects", folder, folder + "/history"};
    for (const std::string& f : files) ::chmod(f.c_str(), 0644);
    for (const std::string& f : folders) ::chmod(f.c_str(), 0755);
    Start();
    auto mode = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    for (int i = 0; i < 500 && mode(files.back()) != 0600; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string& f : files) EXPECT_EQ(mode(f), 0600u) << f;
    for (const std::string& f : folders) EXPECT_EQ(mode(f), 0700u) << f;
    if (!other_account::Available()) GTEST_SKIP() << "needs root and runuser";
    other_account::OpenForPassage(Home().Path());
    for (const std::string& f : files) EXPECT_FALSE(other_account::Reads(f)) << f;
    for (const std::string& f : folders) EXPECT_FALSE(other_account::Reads(f)) << f;
}

// --- the program as a process ---

class EndedRun : public ::testing::Test {
protected:
    EndedRun() : home_(true) {}
    std::string IniPath() const { return home_.Path() + "/ZorEN_MQTT/ZorEN_MQTT.ini"; }
    std::unique_ptr<TFastIniFile> ReadIni() const {
        return std::make_unique<TFastIniFile>(Utf8ToCp1251(IniPath()), false);
    }
    const TempDir& Home() const { return home_; }

private:
    TempDir home_;
};

// A termination signal, or the quit a session's end delivers, ends the run through the close:
// an open editor dialog closes first (its record was never confirmed), then the main window
// stores what only the close stores (here a column width), and the program exits normally.
TEST_F(EndedRun, SignalsAndSessionEndCloseAsTheCloseBox) {
    struct Case {
        const char* how;
        int sig;  // 0: "quit"
        bool dialogOpen;
    } cases[] = {{"SIGTERM", SIGTERM, false},
                 {"SIGHUP", SIGHUP, false},
                 {"SIGINT", SIGINT, false},
                 {"SIGTERM, dialog open", SIGTERM, true},
                 {"session end, dialog open", 0, true}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(Home().Path() + "/ZorEN_MQTT");
        ProgramProcess program;
        ASSERT_EQ(program.ReadLine(), "ready") << c.how;
        program.Send("add Котельная №1");
        ASSERT_EQ(program.ReadLine(), "added 1") << c.how;
        program.Send("width 2 333");
        ASSERT_EQ(program.ReadLine(), "width") << c.how;
        if (c.dialogOpen) {
            program.Send("open Подвал");
            ASSERT_EQ(program.ReadLine(), "dialog") << c.how;
        }
        if (c.sig) {
            program.Signal(c.sig);
        } else {
            program.Send("quit");
        }
        if (c.dialogOpen) {
            EXPECT_EQ(program.ReadLine(), "closed 1") << c.how;
        }
        EXPECT_EQ(program.ReadLine(), "ended") << c.how;
        const int status = program.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.how << ": status " << status;
        auto ini = ReadIni();
        EXPECT_EQ(StoredNames(*ini), Names({"Котельная №1"})) << c.how;
        EXPECT_EQ(ini->ReadInteger("ListView", "ListView1_col3", 0), 333) << c.how;
    }
}

// A termination signal used to close the configuration editor and lose what was typed in it.
TEST_F(EndedRun, ASignalKeepsTheEditorsTypedTextAsADraft) {
    const std::string file = Home().Path() + "/other.json";
    TempDir::WriteFile(file, "{}");
    ProgramProcess program;
    ASSERT_EQ(program.ReadLine(), "ready");
    program.Send("edit " + file);
    ASSERT_EQ(program.ReadLine(), "editor");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.ReadLine(), "edited");
    EXPECT_EQ(program.ReadLine(), "ended");
    const int status = program.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempDir::ReadFile(file), "{}") << "the closing itself saves nothing";
    TDraft draft;
    ASSERT_TRUE(FindDraft(OtherDraftFolder(Home().Path() + "/ZorEN_MQTT/"), file, draft));
    EXPECT_EQ(draft.Text, "{\"typed\": 1}");
}

TEST_F(EndedRun, KilledRightAfterAConfirmedAdd) {
    ProgramProcess program;
    ASSERT_EQ(program.ReadLine(), "ready");
    program.Send("add Насосная");
    ASSERT_EQ(program.ReadLine(), "added 1");
    program.Signal(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(program.Wait()));
    EXPECT_EQ(StoredNames(*ReadIni()), Names({"Насосная"}));
}

// Killed while it saves one change after another (3 kills of 20 used to leave a temporary
// file): the file is always one the program wrote whole (the base register and a prefix of
// the adds, at least those answered), and the next start removes what the cut save left.
TEST_F(EndedRun, KillDuringSavesLeavesAWholeFile) {
    std::vector<std::string> base;
    for (int i = 0; i < 4000; ++i) base.push_back("Object " + std::to_string(i));
    const std::string data = Home().Path() + "/ZorEN_MQTT";
    std::filesystem::create_directories(data);
    TempDir::WriteFile(IniPath(), Register(base));
    std::vector<std::string> expected = base;
    for (int round = 0; round < 3; ++round) {
        const std::vector<std::string> before = expected;
        std::vector<std::string> adds;
        {
            ProgramProcess program;
            ASSERT_EQ(program.ReadLine(), "ready");
            EXPECT_TRUE(Leftovers(data, "ZorEN_MQTT.ini").empty()) << "round " << round;
            for (int k = 0; k < 8; ++k) {
                adds.push_back("R" + std::to_string(round) + "-" + std::to_string(k));
                program.Send("add " + adds.back());
            }
            for (int k = 0; k < 2; ++k)
                ASSERT_EQ(program.ReadLine().rfind("added ", 0), 0u) << "round " << round;
            // Caught in the middle of a save where the probe finds one; any moment must do.
            for (int probe = 0; probe < 2000; ++probe) {
                program.Pause();
                if (!Leftovers(data, "ZorEN_MQTT.ini").empty()) break;
                program.Continue();
                ::usleep(200);
            }
            program.Signal(SIGKILL);
            EXPECT_TRUE(WIFSIGNALED(program.Wait()));
        }
        const std::string bytes = TempDir::ReadFile(IniPath());
        auto ini = ReadIni();
        EXPECT_EQ(ini->Serialize(), bytes) << "round " << round << ": the file is cut";
        EXPECT_TRUE(ini->SectionExists("Skin")) << "round " << round;
        expected = StoredNames(*ini);
        ASSERT_GE(expected.size(), before.size() + 2) << "round " << round;
        ASSERT_LE(expected.size(), before.size() + adds.size()) << "round " << round;
        std::vector<std::string> want = before;
        want.insert(want.end(), adds.begin(),
                    adds.begin() + static_cast<long>(expected.size() - before.size()));
        EXPECT_EQ(expected, want) << "round " << round;
    }
    ProgramProcess program;
    ASSERT_EQ(program.ReadLine(), "ready");
    EXPECT_TRUE(Leftovers(data, "ZorEN_MQTT.ini").empty());
}

}  // namespace
