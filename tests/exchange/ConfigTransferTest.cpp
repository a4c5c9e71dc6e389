// The read and write commands against real servers on loopback, with their
// messages answered as a user would and checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "dialogs/MessageDialogs.h"
#include "dialogs/TFOkDialog.h"
#include "dialogs/TMessageForm.h"
#include "dialogs/WindowText.h"
#include "exchange/ConfigTransfer.h"
#include "exchange/LoopbackServer.h"
#include "exchange/SimProcess.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"

namespace {

// One message window as seen: its caption, main text and the label of the button that closed it,
// each taken through FromQString so it compares with the tests' _w strings.
struct Shown {
    std::string caption, text, button;
};

// Records every message window of the command and closes it by its button;
// a spare recorder is queued so that a second message cannot hang the test.
class Messages {
public:
    // Each of the two handlers takes one modal window: a TFOkDialog question is recorded and
    // confirmed with its OK button, a TMessageForm is recorded and closed by its button, and any
    // other modal is closed unrecorded, so it shows as a wrong count rather than a hang.
    Messages() {
        for (int i = 0; i < 2; ++i)
            answerer_.Then([this](QWidget* modal) {
                if (auto* ask = qobject_cast<TFOkDialog*>(modal)) {  // a question is answered "Да"
                    shown_.push_back({FromQString(ask->windowTitle()), FromQString(ask->sPanel1->text()),
                                      FromQString(ask->sBitBtnOk->text())});
                    ask->sBitBtnOk->click();
                    return;
                }
                auto* form = qobject_cast<TMessageForm*>(modal);
                if (!form) {
                    modal->close();
                    return;
                }
                shown_.push_back({FromQString(form->windowTitle()), FromQString(form->Panel1->text()),
                                  FromQString(form->sBitBtn->text())});
                form->sBitBtn->click();
            });
    }
    const std::vector<Shown>& All() const { return shown_; }

private:
    ModalAnswerer answerer_;
    std::vector<Shown> shown_;
};

// ASSERT_EQ in a helper returns only from the helper, so the caller's later checks still run;
// exactly one window is required before index 0 is read.
void ExpectInfo(const std::vector<Shown>& shown, std::string_view text, const std::string& what) {
    ASSERT_EQ(shown.size(), 1u) << what;
    EXPECT_EQ(shown[0].caption, "Внимание"_w) << what;
    EXPECT_EQ(shown[0].button, "  ОK"_w) << what;
    EXPECT_EQ(shown[0].text, text) << what;
}

// Only a non-empty text is required, since transport errors carry whatever text curl gives;
// callers compare the text themselves where it is fixed.
void ExpectError(const std::vector<Shown>& shown, const std::string& what) {
    ASSERT_EQ(shown.size(), 1u) << what;
    EXPECT_EQ(shown[0].caption, "Ошибка"_w) << what;
    EXPECT_EQ(shown[0].button, "  Закрыть"_w) << what;
    EXPECT_FALSE(shown[0].text.empty()) << what;
}

// A data home of the test's own and one controller whose folder has a Cyrillic name.
class ConfigTransfer : public ::testing::Test {
protected:
    // The same mqtt.json has two spellings: Path is the model form the commands use, its name
    // taken from a _w literal, while nativeFile_ is the native path the test reads and writes
    // directly.
    ConfigTransfer() : home_(true) {
        controller_.Name = std::string("Школа №5"_w);
        controller_.Path = fs1251::ModelPath(home_.Path()) + "/ZorEN_MQTT/Objects/" + controller_.Name;
        nativeFile_ = home_.Path() + "/ZorEN_MQTT/Objects/Школа №5/mqtt.json";
    }
    // The write fault and the stall timeout are process-wide, so they are reset after every test,
    // even one stopped by a failed ASSERT.
    ~ConfigTransfer() override {
        fs1251::SetWriteFaultAfter(-1);
        THttpClient::DefaultStallTimeoutSeconds = savedStall_;
    }

    // The folder is created through the model path and the bytes written through the native one,
    // so the command finds the file where it looks.
    void PutFile(const std::string& bytes) {
        fs1251::CreateDirs(controller_.Path);
        TempDir::WriteFile(nativeFile_, bytes);
    }
    bool FileThere() const { return fs1251::FileExists(controller_.Path + "/mqtt.json"); }
    std::string FileBytes() const { return TempDir::ReadFile(nativeFile_); }

    // The recorder is built before the command starts, so its answers are queued before the first
    // modal window opens; the windows come back in the order shown.
    std::vector<Shown> Read() {
        Messages messages;
        ReadConfiguration(&owner_, controller_);
        return messages.All();
    }
    std::vector<Shown> Put() {
        Messages messages;
        PutConfiguration(&owner_, controller_);
        return messages.All();
    }

    // Captured when the fixture is built, before any test lowers the timeout, so the destructor
    // can put the value back.
    const long savedStall_ = THttpClient::DefaultStallTimeoutSeconds;
    TempDir home_;
    QWidget owner_;
    ZOREN_OBJECT controller_;
    std::string nativeFile_;
};

// Each case deletes the whole data tree first, so the read must create the folders itself; the
// reply is stored unchanged, even the last case, whose explicit length 10 keeps its leading NUL,
// and the request must be an HTTP/1.0 POST with an empty body.
TEST_F(ConfigTransfer, ReadStoresTheReplyByteForByteInANewFolder) {
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"empty reply", ""},
        {"document with 1251 bytes and CR LF",
         std::string("{\"name\":\"") + std::string("Объект"_w) + "\"}\r\n"},
        {"not JSON at all", std::string("\x00\xff garbage", 10)},
    };
    for (const Case& c : cases) {
        LoopbackServer s;
        s.On("POST", "/configuration", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.reply, "application/json");
        });
        s.Start();
        controller_.Ip = s.HostPort();
        std::filesystem::remove_all(home_.Path() + "/ZorEN_MQTT");

        ExpectInfo(Read(), "Успешно прочитано"_w, c.what);
        ASSERT_TRUE(FileThere()) << c.what;
        EXPECT_TRUE(FileBytes() == c.reply) << c.what;
        auto seen = s.Requests();
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].version, "HTTP/1.0") << c.what;
        EXPECT_EQ(seen[0].body, "") << c.what;
    }
}

// Both requests of a case share its credentials: with an empty login no Authorization header goes
// out although a password is set, and with a login the header is the Basic form of login and
// password.
TEST_F(ConfigTransfer, CredentialsGoOutOnlyWithALogin) {
    struct Case {
        std::string login, password, header;
    } cases[] = {
        {"", "secret", ""},
        {"admin", "secret", "Basic YWRtaW46c2VjcmV0"},
    };
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    // The read stores {} as mqtt.json, which gives the following write a file to send without
    // PutFile.
    for (const Case& c : cases) {
        controller_.Login = c.login;
        controller_.Password = c.password;
        Read();
        Put();
    }
    auto seen = s.Requests();
    ASSERT_EQ(seen.size(), 2 * std::size(cases));
    // Each case makes a POST then a PUT, so requests 0 and 1 belong to case 0 and requests 2 and 3
    // to case 1, hence i / 2.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].Header("Authorization"), cases[i / 2].header)
            << seen[i].method << " login: " << cases[i / 2].login;
}

TEST_F(ConfigTransfer, FailedReadShowsTheErrorAndKeepsTheFile) {
    // With no handler this server answers 404; the second one redirects, and the read must report
    // the 302 rather than follow it.
    LoopbackServer s;  // answers nothing but 404
    s.Start();
    LoopbackServer moved;
    moved.On("POST", "/configuration",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/login.html"); });
    moved.Start();
    SilentListener silent;
    // One second of silence ends the never-answering case quickly; the fixture's destructor
    // restores the default.
    THttpClient::DefaultStallTimeoutSeconds = 1;
    struct Case {
        const char* what;
        std::string ip;
        std::string text;  // empty: any curl text
    } cases[] = {
        {"closed port", "127.0.0.1:" + std::to_string(ClosedPort()), ""},
        {"error status", s.HostPort(), "HTTP/1.1 404 Not Found"},
        {"redirect, not followed", moved.HostPort(), "HTTP/1.1 302 Found"},
        {"no address", "", ""},
        {"server never answers", silent.HostPort(), ""},
    };
    for (const Case& c : cases) {
        // The old file is put back before every case, so each one shows on its own that a failed
        // read leaves it untouched.
        PutFile("{\"old\":true}");
        controller_.Ip = c.ip;
        auto shown = Read();
        ExpectError(shown, c.what);
        if (!c.text.empty() && !shown.empty()) {
            EXPECT_EQ(shown[0].text, c.text) << c.what;
        }
        EXPECT_EQ(FileBytes(), "{\"old\":true}") << c.what;
    }
}

// Two write failures are forced: a read-only file, and SetWriteFaultAfter(3), which makes the
// write fail partway, with -1 turning the fault off after the command; the error must begin with
// the file's model path and a colon, the old bytes must survive even the partial write, and the
// mode is reset at the end of each case so the next PutFile can write.
TEST_F(ConfigTransfer, FailedFileWriteAfterReadIsAnErrorNotASuccess) {
    // The reply used to be reported as read before the file was written, and a
    // failed write then followed the success message.
    LoopbackServer s;
    s.On("POST", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"new\":true}", "application/json");
    });
    s.Start();
    controller_.Ip = s.HostPort();

    struct Case {
        const char* what;
        bool readOnly;
        long long faultAfter;
    } cases[] = {{"read-only mqtt.json", true, -1}, {"disk full midway", false, 3}};
    for (const Case& c : cases) {
        PutFile("{\"old\":true}");
        if (c.readOnly) ::chmod(nativeFile_.c_str(), 0444);
        fs1251::SetWriteFaultAfter(c.faultAfter);
        auto shown = Read();
        fs1251::SetWriteFaultAfter(-1);
        ExpectError(shown, c.what);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].text.rfind(controller_.Path + "/mqtt.json: ", 0), 0u)
                << c.what << ": " << shown[0].text;
        }
        EXPECT_EQ(FileBytes(), "{\"old\":true}") << c.what;
        ::chmod(nativeFile_.c_str(), 0644);
    }
}

// With no mqtt.json the write names the missing file and sends no request, yet the folder exists
// afterwards, because the command creates it before looking for the file.
TEST_F(ConfigTransfer, WriteWithoutFileNamesItAndSendsNothing) {
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    controller_.Ip = s.HostPort();

    auto shown = Put();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Ошибка"_w);
    EXPECT_EQ(shown[0].text, std::string("Нет файла: "_w) + controller_.Path + "/mqtt.json");
    EXPECT_TRUE(s.Requests().empty());
    EXPECT_TRUE(fs1251::DirectoryExists(controller_.Path)) << "the command creates the folder first";
}

// A document with errors: the question names them; "Нет" sends nothing, "Да" writes as before.
TEST_F(ConfigTransfer, WriteOfADocumentWithErrorsAsksFirst) {
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    // Columns count from 1 on the document's second line: the 7 of 70000 stands at column 11 and
    // the 3 of qos at column 25; 70000 is reported as becoming 4464, which is 70000 minus 65536.
    const std::string document = "{\"mqtt\": {\"host\": \"b\",\n  \"port\": 70000, \"qos\": 3}}";
    PutFile(document);
    for (const bool yes : {false, true}) {
        std::vector<Shown> shown;
        // A local answerer replaces Messages because the first pass must press Cancel; "?" and "!"
        // in the button field only mark which kind of window was seen.
        ModalAnswerer answerer;
        for (int i = 0; i < 2; ++i)
            answerer.Then([&](QWidget* modal) {
                if (auto* ask = qobject_cast<TFOkDialog*>(modal)) {
                    shown.push_back({FromQString(ask->windowTitle()), FromQString(ask->sPanel1->text()), "?"});
                    (yes ? ask->sBitBtnOk : ask->sBitBtnCancel)->click();
                } else if (auto* form = qobject_cast<TMessageForm*>(modal)) {
                    shown.push_back({FromQString(form->windowTitle()), FromQString(form->Panel1->text()), "!"});
                    form->sBitBtn->click();
                } else {
                    modal->close();
                }
            });
        PutConfiguration(&owner_, controller_);
        ASSERT_EQ(shown.size(), yes ? 2u : 1u);
        EXPECT_EQ(shown[0].caption, "Внимание"_w);
        EXPECT_EQ(shown[0].text, Utf8ToCp1251("В документе есть ошибки:\n"
                                              "строка 2, столбец 11: порт 70000 вне диапазона 1..65535: превратится в 4464\n"
                                              "строка 2, столбец 25: qos 3 вне диапазона 0..2\n"
                                              "Всё равно записать?"));
        // The server's log spans both passes, so 0 after the refused pass and 1 after the
        // confirmed one also proves the refusal sent nothing.
        EXPECT_EQ(s.Requests().size(), yes ? 1u : 0u);
        if (yes) EXPECT_EQ(shown[1].text, "Успешно записано в ЗОРЕН ..."_w);
    }
}

// A record without Path read into and wrote from the file system's root.
TEST_F(ConfigTransfer, AControllerWithoutAFolderIsRefusedBeforeAnyRequest) {
    // With Path cleared, the read and the write both stop at the same error naming the controller,
    // and neither reaches the server.
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    controller_.Path.clear();
    const std::string expected = std::string("Не задан каталог контроллера \""_w) + controller_.Name +
                                 "\".\n" +
                                 std::string("Откройте его командой \"Изменить ...\" и нажмите OK."_w);
    for (bool write : {false, true}) {
        auto shown = write ? Put() : Read();
        ASSERT_EQ(shown.size(), 1u) << "write " << write;
        EXPECT_EQ(shown[0].caption, "Ошибка"_w);
        EXPECT_EQ(shown[0].text, expected);
    }
    EXPECT_TRUE(s.Requests().empty());
}

// A window that counts its paint events and the keys it gets.
class Probe final : public QWidget {
public:
    // painted is atomic because the server's handler thread polls it while the GUI thread sets it;
    // keys is touched only on the GUI thread.
    std::atomic<bool> painted = false;
    int keys = 0;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// During the blocking exchange nothing was repainted: a closed context menu
// stayed on the screen for up to 30 s. Now the windows paint, but take no
// input and cannot be closed until the exchange ends.
TEST_F(ConfigTransfer, WindowsRepaintDuringTheExchangeButTakeNoInput) {
    Probe probe;
    probe.resize(100, 50);
    probe.show();
    QCoreApplication::processEvents();
    LoopbackServer s;
    // The handler holds its reply until the probe has painted, polling every 10 ms up to 1000
    // times, so the read ends quickly only if the GUI repainted during the exchange.
    s.On("POST", "/configuration", [&](const httplib::Request&, httplib::Response& res) {
        // The reply waits for the repaint (at most 10 s, then the test fails on it).
        for (int i = 0; i < 1000 && !probe.painted; ++i) ::usleep(10000);
        res.set_content("{}", "application/json");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    // Reset after the paint of the first show, so only the paint asked for by update() during the
    // exchange counts.
    probe.painted = false;
    probe.update();
    bool duringExchange = false;
    // The timer fires from the events processed while the command runs; duringExchange records
    // that the server had logged no request yet, and the close and the key sent then must both go
    // unheeded.
    QTimer::singleShot(0, &probe, [&] {
        duringExchange = s.Requests().empty();
        probe.close();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&probe, &key);
    });
    auto shown = Read();
    EXPECT_TRUE(duringExchange);
    EXPECT_TRUE(probe.painted) << "no repaint during the exchange";
    EXPECT_TRUE(probe.isVisible()) << "a window closed under the running command";
    EXPECT_EQ(probe.keys, 0) << "input taken during the exchange";
    ExpectInfo(shown, "Успешно прочитано"_w, "read");
    EXPECT_EQ(FileBytes(), "{}");
}

// Replies in UTF-8 came out garbled.
TEST_F(ConfigTransfer, WriteShowsAUtf8ReplyReadably) {
    // The UTF-8 reply must be shown converted to 1251, the form the verdict text decodes it into.
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ошибка конфигурации: поз. 3", "text/plain; charset=utf-8");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    PutFile("{}");
    ExpectInfo(Put(), Utf8ToCp1251("ошибка конфигурации: поз. 3"), "UTF-8 reply");
}

TEST_F(ConfigTransfer, WriteShowsTheVerdictOrTheReplyAsItCame) {
    const std::string success(std::string("Успешно записано в ЗОРЕН ..."_w));
    struct Case {
        std::string reply, shown;
    } cases[] = {
        {"configuration is correct\r\n", success},
        {"configuration is correct", "configuration is correct"},
        {"Configuration Is Correct\r\n", "Configuration Is Correct\r\n"},
        {"configuration error: unknown value at pos 3\r\n",
         "configuration error: unknown value at pos 3\r\n"},
        {"", ""},
    };
    // The document holds 1251 bytes and CR LF, so the byte-for-byte comparisons catch any
    // re-encoding of the body or the file.
    const std::string document = std::string("{\"name\":\"") + std::string("Объект"_w) + "\"}\r\n";
    PutFile(document);
    for (const Case& c : cases) {
        LoopbackServer s;
        s.On("PUT", "/configuration", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.reply, "text/plain");
        });
        s.Start();
        controller_.Ip = s.HostPort();

        ExpectInfo(Put(), c.shown, "reply: " + c.reply);
        auto seen = s.Requests();
        ASSERT_EQ(seen.size(), 1u);
        // The write goes out as HTTP/1.1 where the read used HTTP/1.0, and both the sent body and
        // the local file stay exactly the document.
        EXPECT_EQ(seen[0].version, "HTTP/1.1");
        EXPECT_TRUE(seen[0].body == document) << "reply: " << c.reply;
        EXPECT_EQ(FileBytes(), document) << "reply: " << c.reply;
    }
}

// A 401 status is an error even with the acceptance text as its body: the status line is shown,
// not the verdict.
TEST_F(ConfigTransfer, FailedWriteShowsTheError) {
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    SilentListener silent;
    THttpClient::DefaultStallTimeoutSeconds = 1;
    struct Case {
        const char* what;
        std::string ip, text;
    } cases[] = {
        {"closed port", "127.0.0.1:" + std::to_string(ClosedPort()), ""},
        {"error status, whatever its body", s.HostPort(), "HTTP/1.1 401 Unauthorized"},
        {"server never answers", silent.HostPort(), ""},
    };
    PutFile("{}");
    for (const Case& c : cases) {
        controller_.Ip = c.ip;
        auto shown = Put();
        ExpectError(shown, c.what);
        if (!c.text.empty() && !shown.empty()) {
            EXPECT_EQ(shown[0].text, c.text) << c.what;
        }
    }
}

TEST_F(ConfigTransfer, RoadThroughTheSimulator) {
    // Port 0 lets the simulator take a free port; a positive Port() shows it started and reported
    // it.
    SimProcess sim({"--port", "0", "--login", "admin", "--password", "secret"});
    ASSERT_GT(sim.Port(), 0);
    controller_.Ip = sim.HostPort();
    controller_.Login = "admin";
    controller_.Password = "secret";

    ExpectInfo(Read(), "Успешно прочитано"_w, "read");
    const std::string original = FileBytes();
    EXPECT_NE(original.find("\"mqtt\""), std::string::npos);

    std::string edited = original;
    // 21 is the length of "broker.dispatch.local", the host replaced in the document just read.
    edited.replace(edited.find("broker.dispatch.local"), 21, "10.1.1.1");
    PutFile(edited);
    ExpectInfo(Put(), "Успешно записано в ЗОРЕН ..."_w, "good write");

    // A broken document is asked about first; sent on "Да", the controller's reply is shown.
    PutFile("{\"mqtt\": tru}");
    auto broken = Put();
    ASSERT_EQ(broken.size(), 2u);
    // The reported position 9 counts from 0 and points at the t of tru; the question shows it as
    // column 10, counting from 1.
    EXPECT_EQ(broken[0].text, Utf8ToCp1251("В документе есть ошибки:\nстрока 1, столбец 10: bad value at pos 9\n"
                                           "Всё равно записать?"));
    broken.erase(broken.begin());
    ExpectInfo(broken, "configuration error: bad value at pos 9\r\n", "broken write");

    // Reading back gives the edited document, so the rejected broken write left the controller
    // holding what the good write set.
    ExpectInfo(Read(), "Успешно прочитано"_w, "read back");
    EXPECT_EQ(FileBytes(), edited);

    // With a wrong password the read fails, and the file keeps the bytes of the last good read.
    controller_.Password = "wrong";
    auto denied = Read();
    ExpectError(denied, "wrong password");
    EXPECT_EQ(FileBytes(), edited);
}

}  // namespace
