// The about box, the update check and the download window against a real
// HTTP server on 127.0.0.1, with their messages answered as a user would.
// This test program carries the version record 1.0.0.0, like the tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "dialogs/WindowText.h"
#include "exchange/LoopbackServer.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsRun.h"
#include "update/ApplicationTerminate.h"
#include "update/TFormAbout.h"
#include "update/TFormUpgrade.h"
#include "update/TFormUpgradeLoad.h"
#include "update/UpdateCommands.h"
#include "update/UpdateTestSupport.h"

namespace {

// Turns a widget's QString into the byte string that the expectations compare against, so that
// widget texts, `_w` literals and Utf8ToCp1251 results can be checked with one EXPECT_EQ.
std::string Bytes(const QString& s) { return FromQString(s); }

const std::string kHistory =
    "1.1.0.3 (01.06.2019)\r\n"
    "+ new report\r\n"
    "- wrong port\r\n"
    "1.0.0.0 (01.01.2019)\r\n"
    "+ first\r\n";

// The data folder, IniFile over it and an update server the settings point at.
class UpdateRun {
public:
    // The order matters: the handler exists before Start, and the address is written only once
    // Port() is known. Restart then makes the code under test read the settings file that now
    // holds that address.
    UpdateRun() {
        // One handler, registered before the server starts, serves whatever the test put in files.
        server.On(
            "GET", R"(/update/zoren_mqtt/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
                // The handler runs on the server's thread while the test thread calls Serve,
                // Redirect, ServeSlowly and HeadersOf, so every map and set is touched only under
                // this lock.
                std::lock_guard<std::mutex> lock(mutex_);
                // Headers are stored for every request, even one that gets a 404, under the name
                // captured after "/update/zoren_mqtt/". A later request for the same name
                // overwrites them.
                headers_[req.matches[1]] = {req.get_header_value("User-Agent"),
                                            req.get_header_value("Accept")};
                auto it = files_.find(req.matches[1]);
                // An unknown name gets a bare 404 with no body; the client's error text then ends
                // in "HTTP/1.1 404 Not Found".
                if (it == files_.end()) {
                    res.status = 404;
                    return;
                }
                std::string body = it->second;
                // A redirect is checked before the slow and chunked modes, so it wins over both.
                // Its body, a page that could pass for a history or an installer, is still sent,
                // and the client must reject it on the 3xx status alone.
                if (auto moved = redirected_.find(it->first); moved != redirected_.end()) {
                    res.status = moved->second;
                    res.set_header("Location", "/elsewhere");
                    res.set_content(body, "text/html");
                    return;
                }
                // The announced length is a hundred times the body, for example 10,000,000 for a
                // 100000-byte installer, so the client keeps waiting for bytes that never come and
                // only a cancel can end the transfer early.
                if (slow_.count(it->first)) {
                    // The first piece at once, then nothing until the client goes away.
                    res.set_content_provider(
                        body.size() * 100, "application/octet-stream",
                        [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                            // The provider's first call sends the whole body and raises
                            // firstPieceSent; the cancel timer in BreakCancelsTheTransfer waits
                            // for that flag before it asks.
                            if (offset == 0) {
                                sink.write(body.data(), body.size());
                                firstPieceSent = true;
                                return true;
                            }
                            // Any later call holds the reply open for at most 2000 × 10 ms = 20 s,
                            // stopping as soon as the client has gone. Returning false then ends
                            // the reply short of its announced length.
                            for (int i = 0; i < 2000 && sink.is_writable(); ++i) ::usleep(10000);
                            return false;
                        });
                    return;
                }
                // This is the normal case: set_content sends the body with a Content-Length, which
                // is the size the download window receives in IdHTTP1WorkBegin.
                if (!chunked_.count(it->first)) {
                    res.set_content(body, "application/octet-stream");
                    return;
                }
                // With no Content-Length, the body goes out in 64 KiB pieces within one call. For
                // example, 300000 bytes go out as four pieces of 65536 and one of 37856, and then
                // done() ends the stream.
                res.set_chunked_content_provider(
                    "application/octet-stream", [body](std::size_t, httplib::DataSink& sink) {
                        for (std::size_t at = 0; at < body.size(); at += 65536)
                            sink.write(body.data() + at, std::min<std::size_t>(65536, body.size() - at));
                        sink.done();
                        return true;
                    });
            });
        server.Start();
        // The client builds its addresses from this base; Url and the Requests paths add
        // "/update/zoren_mqtt/" to it.
        IniFile->WriteString("Update", "Server", "http://127.0.0.1:" + std::to_string(server.Port()));
        settings.Restart();  // the settings file now holds the address
    }
    // A download window left open by a test, such as one still showing "Закрыть" after a failure,
    // is deleted here. QuitWithoutSaving is cleared so that a test that reached the quit path does
    // not pass that state to the next one.
    ~UpdateRun() {
        delete FormUpgradeLoad;
        QuitWithoutSaving = false;
    }
    // Serves body as the file; chunked: without an announced size.
    void Serve(const std::string& file, const std::string& body, bool chunked = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[file] = body;
        if (chunked) chunked_.insert(file);
    }
    // Serves body with a 3xx status and a Location.
    void Redirect(const std::string& file, const std::string& body, int status = 302) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[file] = body;
        redirected_[file] = status;
    }
    // Sends body as the first piece of a reply a hundred times longer, then stalls.
    void ServeSlowly(const std::string& file, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[file] = body;
        slow_.insert(file);
    }
    // This flag is atomic because the server thread writes it and the test thread's timer reads
    // it. It is shared by all slow files and is never cleared during one UpdateRun.
    std::atomic<bool> firstPieceSent = false;
    // User-Agent and Accept of the last request for the file.
    std::pair<std::string, std::string> HeadersOf(const std::string& file) {
        std::lock_guard<std::mutex> lock(mutex_);
        return headers_[file];
    }
    // This is the full address the client asks for; download error messages quote it, as in
    // FailuresKeepTheWindowOpenWithClose.
    std::string Url(const std::string& file) const { return server.Url("/update/zoren_mqtt/" + file); }
    // This is where the download window stores the installer: the ZorEN_MQTT folder under the
    // settings' home.
    std::string DataPath(const std::string& name) const {
        return settings.Home().Path() + "/ZorEN_MQTT/" + name;
    }

    // settings is declared before server, so the settings exist when the constructor writes the
    // address, and the server is destroyed before them.
    SettingsRun settings;
    LoopbackServer server;

private:
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> chunked_;
    std::set<std::string> slow_;
    std::map<std::string, int> redirected_;
    std::map<std::string, std::pair<std::string, std::string>> headers_;
};

// The first message window's text and caption.
struct Message {
    std::string caption, text;
};
// When fewer than index + 1 modal windows were seen, this returns empty caption and text. Only the
// first text of a window is taken.
Message FirstMessage(const ModalAnswerer& answerer, std::size_t index = 0) {
    if (answerer.Seen().size() <= index) return {};
    const ModalSeen& seen = answerer.Seen()[index];
    return {Bytes(seen.caption), seen.texts.isEmpty() ? std::string() : Bytes(seen.texts.front())};
}

}  // namespace

TEST(AboutBox, ShowsTheProgramVersionAndClosesWithOK) {
    ModalAnswerer answerer;
    std::string version, caption, product, name;
    bool held = false, isDefault = false;
    // The answer runs while ShowAboutBox's modal window is open, so it can compare the shown form
    // with the global FormAbout, which is cleared again once the box has closed.
    answerer.Then([&](QWidget* modal) {
        auto* form = qobject_cast<TFormAbout*>(modal);
        held = form && form == FormAbout;
        if (form) {
            version = Bytes(form->LabelVersion->text());
            caption = Bytes(form->windowTitle());
            product = Bytes(form->ProductName->text());
            name = form->objectName().toStdString();
            isDefault = form->OKButton->isDefault();
            EXPECT_EQ(form->ProgramIcon->pixmap().size(), QSize(128, 128));
            form->OKButton->click();
        }
    });
    ShowAboutBox(nullptr);
    EXPECT_TRUE(held);
    // The label shows three parts of the four-part version record: 1.0.0 from 1.0.0.0.
    EXPECT_EQ(version, "Версия 1.0.0"_w);
    EXPECT_EQ(caption, "О программе"_w);
    EXPECT_EQ(product, "Конфигуратор ЗОРЕН-RF в режиме MQTT"_w);
    EXPECT_EQ(name, "FormAbout");
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(FormAbout, nullptr);
}

// The form reads its version from the file it is given. A file without a version record, or no
// file at all, leaves only the word "Версия" with no number.
TEST(AboutBox, VersionLineOfOtherFiles) {
    TempDir dir;
    TempDir::WriteFile(dir / "plain", "no version here");
    struct Case {
        std::string file;
        std::string line;
    } cases[] = {
        {ZOREN_VERSION_FIXTURE, std::string("Версия 2.15.3"_w)},
        {dir / "plain", std::string("Версия"_w)},
        {dir / "missing", std::string("Версия"_w)},
    };
    for (const Case& c : cases) {
        TFormAbout form(nullptr, fs1251::ModelPath(c.file));
        EXPECT_EQ(Bytes(form.LabelVersion->text()), c.line) << c.file;
    }
}

TEST(UpgradeWindow, InstalledVersionImagesAndTree) {
    TFormUpgrade window(nullptr);
    EXPECT_EQ(window.objectName().toStdString(), "FormUpgrade");
    EXPECT_EQ(Bytes(window.windowTitle()), "Обновление ПО"_w);
    // The four parts are shown unshortened in LabelVersion, unlike the about box.
    EXPECT_EQ(window.InstalledVersion, (FILE_VERSION{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(window.LabelVersion->text()), "1.0.0.0");
    EXPECT_EQ(Bytes(window.sLabel1->text()), "Установлена версия"_w);
    EXPECT_EQ(Bytes(window.BtnUpgrade->text()), "Обновить"_w);
    EXPECT_EQ(window.BtnUpgrade->size(), QSize(145, 50));
    EXPECT_FALSE(window.BtnUpgrade->icon().isNull());
    EXPECT_EQ(window.TreeView1->indentation(), 19);

    // The names are given in index order; Name(i) is static, so the order belongs to the class,
    // not to this window.
    const char* names[] = {"About16",       "action_check",     "vote_yes_1",  "bug_16x16",
                           "Attention 16",  "trash full_16x16", "base_1",      "login",
                           "User-v1_1",     "blog_1",           "time",        "alert16",
                           "arrow_down_16", "Vote_no",          "block_16x16", "computer_16x16",
                           "document_16",   "shuffle_16x16",    "star_1",      "tag"};
    ASSERT_EQ(window.AlphaImageList16.Count(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(TAlphaImageList::Name(i).toStdString(), names[i]) << i;
        QImage image = window.AlphaImageList16.Icon(i).pixmap(16, 16).toImage();
        EXPECT_EQ(image.size(), QSize(16, 16)) << names[i];
        // Each icon is compared with every earlier one, which makes 190 comparisons for 20 icons,
        // so no two names share an image.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(image, window.AlphaImageList16.Icon(j).pixmap(16, 16).toImage())
                << names[i] << " vs " << names[j];
    }

    EXPECT_EQ(ParseReleaseHistory(&window,
                                  "1.2.0.0 (x)\n* a\n1.1.0.3 (01.06.2019)\n+ new report\n- wrong port\n"
                                  "1.0.0.0 (01.01.2019)\n+ first\n"),
              2);
    EXPECT_EQ(window.LatestVersion, (FILE_VERSION{1, 2, 0, 0}));
    QTreeWidget* tree = window.TreeView1;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* second = tree->topLevelItem(1);
    EXPECT_EQ(Bytes(second->text(0)), "Версия: 1.1.0.3  Дата: (01.06.2019)"_w);
    // The image roles follow the line kind: 0 for a release, 1 for "+", 3 for "-".
    EXPECT_EQ(second->data(0, TFormUpgrade::kImageIndexRole).toInt(), 0);
    ASSERT_EQ(second->childCount(), 2);
    EXPECT_EQ(Bytes(second->child(0)->text(0)), "new report");
    EXPECT_EQ(second->child(0)->data(0, TFormUpgrade::kImageIndexRole).toInt(), 1);
    EXPECT_EQ(Bytes(second->child(1)->text(0)), "wrong port");
    EXPECT_EQ(second->child(1)->data(0, TFormUpgrade::kImageIndexRole).toInt(), 3);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(second->isExpanded());
    // Every release is expanded and the newest one is selected.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    // Filling again replaces the tree.
    EXPECT_EQ(ParseReleaseHistory(&window, "1.0.0.0\n"), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST(UpdateCheck, FailuresAndNothingNewer) {
    struct Case {
        const char* what;
        // A history of "" is served with status 200, unlike null, which gives a 404.
        const char* history;  // null: not served (404)
        bool quiet;
        const char* caption;  // UTF-8; null: no message
        std::string text;
        const char* status;
    } cases[] = {
        {"404", nullptr, false, "Ошибка", "Не удалось получить историю версий...\nHTTP/1.1 404 Not Found",
         "Не удалось проверить обновление..."},
        {"empty history", "", false, "Ошибка", "Не удалось получить историю версий...",
         "Не удалось проверить обновление..."},
        {"no newer release", "1.0.0.0 (01.01.2019)\r\n+ first\r\n", false, "Внимание",
         "Обновление не требуется...", "Установлена последняя версия ПО..."},
        {"no newer release, quiet", "0.9.0.0\r\n", true, nullptr, "", "Установлена последняя версия ПО..."},
        {"404 even when quiet", nullptr, true, "Ошибка",
         "Не удалось получить историю версий...\nHTTP/1.1 404 Not Found",
         "Не удалось проверить обновление..."},
        // A redirect's page used to be read as the history ("Обновление не требуется...").
        {"redirect", "1.5.0.0\r\n+ a page\r\n", false, "Ошибка",
         "Не удалось получить историю версий...\nHTTP/1.1 302 Found", "Не удалось проверить обновление..."},
    };
    for (const Case& c : cases) {
        UpdateRun run;
        if (c.history && std::string_view(c.what) == "redirect")
            run.Redirect("release_r.txt", c.history);
        else if (c.history)
            run.Serve("release_r.txt", c.history);
        ModalAnswerer answerer;
        // A closing answer is queued only when a message is expected, and the count in Seen then
        // checks that exactly that many windows appeared. quiet hides only the "nothing newer"
        // message, never an error.
        if (c.caption) answerer.Then(ModalAnswerer::Close());
        std::string status = CheckForUpdate(nullptr, c.quiet);
        // CheckForUpdate returns its status in the same encoding that Utf8ToCp1251 produces.
        EXPECT_EQ(status, Utf8ToCp1251(c.status)) << c.what;
        EXPECT_EQ(answerer.Seen().size(), c.caption ? 1u : 0u) << c.what;
        if (c.caption) {
            Message m = FirstMessage(answerer);
            EXPECT_EQ(m.caption, Utf8ToCp1251(c.caption)) << c.what;
            EXPECT_EQ(m.text, Utf8ToCp1251(c.text)) << c.what;
        }
        EXPECT_EQ(FormUpgrade, nullptr) << c.what;
        EXPECT_EQ(FormUpgradeLoad, nullptr) << c.what;
        // Exactly one request is made: the history. No failure and no "nothing newer" result goes
        // on to ask for the installer.
        ASSERT_EQ(run.server.Requests().size(), 1u) << c.what;
        EXPECT_EQ(run.server.Requests()[0].path, "/update/zoren_mqtt/release_r.txt") << c.what;
    }
}

TEST(UpdateCheck, NoServerReportsTheHistoryAsUnavailable) {
    SettingsRun settings;
    // With nothing listening there is no HTTP reply, so the message is only its first line, with
    // no status line after it, unlike the 404 case.
    IniFile->WriteString("Update", "Server", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Close());
    EXPECT_EQ(CheckForUpdate(nullptr, false), "Не удалось проверить обновление..."_w);
    EXPECT_EQ(FirstMessage(answerer).text, "Не удалось получить историю версий..."_w);
}

TEST(UpdateCheck, NewerReleaseClosedWithoutUpgrading) {
    UpdateRun run;
    run.Serve("release_r.txt", kHistory);
    ModalAnswerer answerer;
    bool held = false;
    std::string top;
    // The answer runs inside the first check's modal window.
    answerer.Then([&](QWidget* modal) {
        auto* form = qobject_cast<TFormUpgrade*>(modal);
        held = form && form == FormUpgrade;
        if (form && form->TreeView1->topLevelItemCount() > 0)
            top = Bytes(form->TreeView1->topLevelItem(0)->text(0));
        // A second check while this one runs returns at once.
        EXPECT_EQ(CheckForUpdate(nullptr, false), "");
        modal->close();
    });
    // Closing the upgrade window without "Обновить" still reports that an update exists, and no
    // installer is requested.
    EXPECT_EQ(CheckForUpdate(nullptr, false), "Есть обновление ПО..."_w);
    EXPECT_TRUE(held);
    EXPECT_EQ(top, "Версия: 1.1.0.3  Дата: (01.06.2019)"_w);
    EXPECT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(FormUpgrade, nullptr);
    EXPECT_EQ(FormUpgradeLoad, nullptr);
    EXPECT_EQ(run.server.Requests().size(), 1u);
}

// "Обновить": the installer is fetched, replaces an older one, is started, and
// the program ends without storing anything of this run.
TEST(UpdateDownload, InstallerStartedAndProgramEndsWithoutSaving) {
    UpdateRun run;
    TempDir markers;
    const std::string marker = markers / "installed";
    // The installer is given the marker path; finding the marker later with WaitForFile shows that
    // the saved file was actually run.
    const std::string installer = Installer(marker, 2000000);
    run.Serve("release_r.txt", kHistory);
    run.Serve("setup.exe", installer);
    // A file is already at the target path, so the check at the end shows that the download
    // overwrites it.
    TempDir::WriteFile(run.DataPath("setup.exe"), "an older installer");
    // A controller added in this run used to be lost when the installer ended the program.
    ObjectList.Clear();
    ObjectList.New()->Name = "added in this run";
    // A register value written before the download must appear in the settings file afterwards.
    IniFile->WriteString("Skin", "SkinName", "stored before the installer");

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Обновить"_w)));
    std::string status = "unset";
    std::string info, progress;
    // true means the program's ending path was reached. info and progress are read while
    // FormUpgradeLoad still exists, before the test ends.
    EXPECT_TRUE(RunsIntoQuitPath([&] {
        status = CheckForUpdate(nullptr, false);
        if (FormUpgradeLoad) {
            info = Bytes(FormUpgradeLoad->LabelInfo->text());
            progress = Bytes(FormUpgradeLoad->LabelProgress->text());
        }
    }));
    EXPECT_EQ(status, "");
    EXPECT_EQ(answerer.Seen().size(), 1u) << "no message after the upgrade window";
    EXPECT_EQ(info, "Выполняется загрузка обновления до версии1.1"_w);
    EXPECT_EQ(progress, "100 %");
    const auto [agent, accept] = run.HeadersOf("setup.exe");
    EXPECT_EQ(agent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_TRUE(WaitForFile(fs1251::ModelPath(marker)));
    EXPECT_EQ(TempDir::ReadFile(run.DataPath("setup.exe")), installer);
    // The saved installer must carry the owner's execute bit, or the system could not start it.
    struct stat st {};
    ASSERT_EQ(::stat(run.DataPath("setup.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // What the entry point does on the way out: the document is destroyed, and
    // the main window's close handling has not run.
    ObjectList.Get(0)->Name = "changed after the installer started";
    // CloseIniFile writes the register to the file read back next. The name changed after the
    // start must not appear; the one from before must.
    CloseIniFile();
    const std::string settings = TempDir::ReadFile(run.settings.IniPath());
    EXPECT_NE(settings.find("[OBJECT0]\r\nName=added in this run\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SkinName=stored before the installer\r\n"), std::string::npos) << settings;
    ObjectList.Clear();
    OpenIniFile("ZorEN_MQTT.ini");  // for SettingsRun's own ending
}

// The register must reach the disk before the program ends for the installer:
// when the settings file cannot be written, the installer is not started.
TEST(UpdateDownload, SettingsThatCannotBeWrittenKeepTheInstallerFromStarting) {
    UpdateRun run;
    TempDir markers;
    run.Serve("setup.exe", Installer(markers / "installed", 4096));
    ObjectList.Clear();
    ObjectList.New()->Name = "added in this run";
    ::chmod(run.settings.IniPath().c_str(), 0444);
    // The QPointer turns null if the window is deleted, so ASSERT_TRUE(load) proves that the
    // failure kept the window.
    QPointer<TFormUpgradeLoad> load = new TFormUpgradeLoad(nullptr);
    FormUpgradeLoad = load;
    load->show();
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Close());
    // false means the quit path was not reached, so the installer was not started.
    EXPECT_FALSE(RunsIntoQuitPath([&] { load->DownloadAndRun(); }));
    const Message m = FirstMessage(answerer);
    EXPECT_EQ(m.caption, "Ошибка"_w);
    EXPECT_EQ(m.text, std::string("Не удалось сохранить настройки, обновление не запущено:\n"_w) +
                          fs1251::ModelPath(run.settings.IniPath()));
    ASSERT_TRUE(load);
    EXPECT_EQ(Bytes(load->ButtonBreak->text()), "Закрыть"_w);
    EXPECT_FALSE(QuitWithoutSaving);
    ::chmod(run.settings.IniPath().c_str(), 0600);
    ObjectList.Clear();
}

// "Прервать" did nothing: the transfer went on and the installer was started.
// Each way of asking stops it: nothing saved, nothing started, the window gone.
TEST(UpdateDownload, BreakCancelsTheTransfer) {
    // The three ways to ask are a real mouse press and release through the event system, the
    // window's close(), and reject(), which is what Escape does.
    struct Case {
        const char* what;
        std::function<void(TFormUpgradeLoad*)> ask;
    } cases[] = {
        {"Прервать clicked",
         [](TFormUpgradeLoad* load) {
             QPushButton* b = load->ButtonBreak;
             // Pressing and releasing at the button's centre, as a user would, goes through the
             // same event dispatch as real input, unlike QPushButton::click().
             const QPointF at(b->width() / 2.0, b->height() / 2.0);
             QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(b, &press);
             QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(b, &release);
         }},
        {"close box", [](TFormUpgradeLoad* load) { load->close(); }},
        {"Escape", [](TFormUpgradeLoad* load) { load->reject(); }},
    };
    for (const Case& c : cases) {
        UpdateRun run;
        TempDir markers;
        run.ServeSlowly("setup.exe", Installer(markers / "installed", 100000));
        QPointer<TFormUpgradeLoad> load = new TFormUpgradeLoad(nullptr);
        FormUpgradeLoad = load;
        load->show();
        // Another window of the program: it must take no click meanwhile.
        QPushButton other(QStringLiteral("other"));
        other.show();
        int otherClicks = 0;
        QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
        bool asked = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The timer waits until the transfer has really begun: a download is in progress and
            // the server has sent its first piece. It asks only once.
            if (asked || !load || !load->Downloading() || !run.firstPieceSent) return;
            asked = true;
            other.click();  // no event: a programmatic click is not input
            // The programmatic click always counts, so the counter is reset; only the mouse events
            // sent next must leave it at zero.
            otherClicks = 0;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), other.mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&other, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), other.mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&other, &release);
            c.ask(load);
        });
        // A 10 ms poll keeps running while DownloadAndRun's own event loop spins.
        timer.start(10);
        ModalAnswerer spare;  // a failure message instead of the cancel must not hang the test
        spare.Then(ModalAnswerer::Close());
        EXPECT_FALSE(RunsIntoQuitPath([&] { load->DownloadAndRun(); })) << c.what;
        EXPECT_TRUE(spare.Seen().empty()) << c.what;
        EXPECT_TRUE(asked) << c.what;
        EXPECT_EQ(otherClicks, 0) << c.what;
        EXPECT_EQ(FormUpgradeLoad, nullptr) << c.what;
        // The window is released with deleteLater, so posted deletions are run here before the
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(load.isNull()) << c.what;
        // A cancelled transfer leaves no partial installer in the data folder.
        EXPECT_FALSE(fs1251::FileExists(fs1251::ModelPath(run.DataPath("setup.exe")))) << c.what;
        EXPECT_FALSE(QuitWithoutSaving) << c.what;
        // After a passing run load is already null and this does nothing; after a failing run it
        // removes the window left behind.
        delete load;
    }
}

TEST(UpdateDownload, ReplyWithoutAnnouncedSizeStillStartsTheInstaller) {
    UpdateRun run;
    TempDir markers;
    const std::string marker = markers / "installed";
    const std::string installer = Installer(marker, 300000);
    // true makes the server send the installer chunked, with no announced size.
    run.Serve("setup.exe", installer, true);
    auto* load = new TFormUpgradeLoad(nullptr);
    FormUpgradeLoad = load;
    load->show();
    EXPECT_TRUE(RunsIntoQuitPath([&] { load->DownloadAndRun(); }));
    // Without a size TotalBytes stays 0, so the percentage and the bar never move, yet the
    // installer is still saved and run.
    EXPECT_EQ(load->TotalBytes, 0);
    EXPECT_EQ(Bytes(load->LabelProgress->text()), "0 %");
    EXPECT_EQ(load->ProgressBar1->value(), 0);
    EXPECT_TRUE(WaitForFile(fs1251::ModelPath(marker)));
    EXPECT_EQ(TempDir::ReadFile(run.DataPath("setup.exe")), installer);
}

TEST(UpdateDownload, ProgressOfAnAnnouncedSize) {
    TFormUpgradeLoad load(nullptr);
    EXPECT_EQ(Bytes(load.LabelProgress->text()), "0 %");
    load.IdHTTP1Work(TWorkMode::wmRead, 500);  // before the transfer began: nothing
    EXPECT_EQ(Bytes(load.LabelProgress->text()), "0 %");
    // WorkBegin stores the size and makes it the bar's maximum.
    load.IdHTTP1WorkBegin(TWorkMode::wmRead, 2000000);
    EXPECT_EQ(load.TotalBytes, 2000000);
    EXPECT_EQ(load.ProgressBar1->maximum(), 2000000);
    struct Step {
        std::int64_t received;
        const char* label;
    } steps[] = {{0, "0 %"},        {19999, "0 %"},    {20000, "1 %"},
                 {1000000, "50 %"}, {1999999, "99 %"}, {2000000, "100 %"}};
    for (const Step& s : steps) {
        load.IdHTTP1Work(TWorkMode::wmRead, s.received);
        EXPECT_EQ(Bytes(load.LabelProgress->text()), s.label) << s.received;
        EXPECT_EQ(load.ProgressBar1->value(), s.received) << s.received;
    }
    // An unknown size leaves label and bar where they start.
    load.IdHTTP1WorkBegin(TWorkMode::wmRead, 0);
    load.IdHTTP1Work(TWorkMode::wmRead, 1000000);
    EXPECT_EQ(Bytes(load.LabelProgress->text()), "0 %");
    EXPECT_EQ(load.ProgressBar1->value(), 0);
    // Sizes beyond the bar's range still move it proportionally.
    load.IdHTTP1WorkBegin(TWorkMode::wmRead, 6000000000LL);
    load.IdHTTP1Work(TWorkMode::wmRead, 3000000000LL);
    EXPECT_EQ(Bytes(load.LabelProgress->text()), "50 %");
    EXPECT_EQ(load.ProgressBar1->value() * 2, load.ProgressBar1->maximum());
}

TEST(UpdateDownload, FailuresKeepTheWindowOpenWithClose) {
    struct Case {
        const char* what;
        // "" is served as an empty file with status 200, unlike null, which gives a 404.
        const char* body;  // null: not served
        std::string text;  // UTF-8, the address follows in the 404 case
        bool savedAfterwards;
    } cases[] = {
        {"404", nullptr, "Не удалось загрузить файл обновления:\n", false},
        {"empty installer", "", "Не удалось загрузить файл обновления:\n", false},
        {"installer the system cannot start", "neither a script nor a program",
         "Ошибка при запуске обновления...", true},
        // A redirect's page used to be saved and started as the installer.
        {"redirect", "#!/bin/sh\nexit 0\n", "Не удалось загрузить файл обновления:\n", false},
    };
    for (const Case& c : cases) {
        UpdateRun run;
        const bool redirect = std::string_view(c.what) == "redirect";
        if (redirect)
            run.Redirect("setup.exe", c.body, 307);
        else if (c.body)
            run.Serve("setup.exe", c.body);
        std::string expected = Utf8ToCp1251(c.text);
        // Download failures add the address and the reply's status line: 307 for the redirect, 200
        // OK for the empty file (body is "" and not null), and otherwise 404. The start failure
        // has neither, because the file was fetched and saved.
        if (!c.savedAfterwards)
            expected += run.Url("setup.exe") + (redirect ? "\nHTTP/1.1 307 Temporary Redirect"
                                                : c.body ? "\nHTTP/1.1 200 OK"
                                                         : "\nHTTP/1.1 404 Not Found");

        QPointer<TFormUpgradeLoad> load = new TFormUpgradeLoad(nullptr);
        FormUpgradeLoad = load;
        load->show();
        EXPECT_EQ(Bytes(load->windowTitle()), "Загрузка обновления"_w) << c.what;
        EXPECT_EQ(Bytes(load->ButtonBreak->text()), "Прервать"_w) << c.what;
        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::Close());
        // None of the failures reaches the quit path. Each one shows one error, turns "Прервать"
        // into "Закрыть" and keeps the window visible.
        EXPECT_FALSE(RunsIntoQuitPath([&] { load->DownloadAndRun(); })) << c.what;
        Message m = FirstMessage(answerer);
        EXPECT_EQ(m.caption, "Ошибка"_w) << c.what;
        EXPECT_EQ(m.text, expected) << c.what;
        ASSERT_TRUE(load) << c.what;
        EXPECT_EQ(Bytes(load->ButtonBreak->text()), "Закрыть"_w) << c.what;
        EXPECT_TRUE(load->isVisible()) << c.what;
        EXPECT_EQ(fs1251::FileExists(fs1251::ModelPath(run.DataPath("setup.exe"))), c.savedAfterwards)
            << c.what;

        // "Закрыть" closes and releases the window.
        load->ButtonBreak->click();
        // Closing clears the global FormUpgradeLoad at once, while the deletion itself is
        // deferred.
        EXPECT_EQ(FormUpgradeLoad, nullptr) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(load.isNull()) << c.what;
    }
}

// Even with no download started, reject() alone clears the global and schedules the window's
// deletion.
TEST(UpdateDownload, EscapeReleasesTheWindowToo) {
    QPointer<TFormUpgradeLoad> load = new TFormUpgradeLoad(nullptr);
    FormUpgradeLoad = load;
    load->show();
    load->reject();
    EXPECT_EQ(FormUpgradeLoad, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(load.isNull());
}

TEST(UpdateDownload, RealTransferShowsRisingProgressUpTo100) {
    UpdateRun run;
    TempDir markers;
    const std::string installer = Installer(markers / "installed", 2000000);
    run.Serve("setup.exe", installer);
    auto* load = new TFormUpgradeLoad(nullptr);
    FormUpgradeLoad = load;
    load->show();
    std::vector<int> percents;
    // Replacing the OnWork hook records every step; it calls IdHTTP1Work itself so that the label
    // still changes, and section takes the number before " %".
    load->IdHTTP1.OnWork = [&](std::int64_t received) {
        load->IdHTTP1Work(TWorkMode::wmRead, received);
        percents.push_back(load->LabelProgress->text().section(' ', 0, 0).toInt());
    };
    EXPECT_TRUE(RunsIntoQuitPath([&] { load->DownloadAndRun(); }));
    EXPECT_EQ(load->TotalBytes, 2000000);
    // A 2000000-byte body must arrive in more than two pieces, so the order and range checks mean
    // something.
    ASSERT_GT(percents.size(), 2u) << "the body arrives in several pieces";
    // The percentages never fall, start below 100 and end at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 100);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(load->ProgressBar1->value(), 2000000);
    EXPECT_TRUE(WaitForFile(fs1251::ModelPath(markers / "installed")));
}

TEST(UpdateDownload, ALaterCheckReplacesAWindowLeftOpenByAFailure) {
    UpdateRun run;
    // The first answer clicks "Обновить" and the second closes the download error. The check then
    // returns an empty status and leaves the failed window open.
    run.Serve("release_r.txt", kHistory);  // no installer: every download fails
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Обновить"_w))).Then(ModalAnswerer::Close());
    EXPECT_EQ(CheckForUpdate(nullptr, false), "");
    QPointer<TFormUpgradeLoad> first = FormUpgradeLoad;
    ASSERT_TRUE(first);
    EXPECT_EQ(Bytes(first->ButtonBreak->text()), "Закрыть"_w);

    answerer.Then(ModalAnswerer::ClickButton(ToQString("Обновить"_w))).Then(ModalAnswerer::Close());
    EXPECT_EQ(CheckForUpdate(nullptr, false), "");
    // Done shows that both queued answers of the second check were used, so a second upgrade
    // window and a second error really appeared.
    EXPECT_TRUE(answerer.Done());
    ASSERT_NE(FormUpgradeLoad, nullptr);
    EXPECT_NE(FormUpgradeLoad, first.data());
    // The earlier window, left open by the first failure, was scheduled for deletion when the new
    // one replaced it; the new one stays visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(FormUpgradeLoad->isVisible());
}
