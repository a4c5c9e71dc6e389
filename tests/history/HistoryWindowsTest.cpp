// The history through the program's windows: the transfer commands and the
// editor keep versions without changing a message, the history window lists,
// compares and restores, the compare view steps through changes, and the
// compare with the controller reads into memory only.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <regex>

#include "dialogs/TFOkDialog.h"
#include "dialogs/TMessageForm.h"
#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigTransfer.h"
#include "exchange/LoopbackServer.h"
#include "editor/ConfigDrafts.h"
#include "history/ConfigHistory.h"
#include "history/HistoryCommands.h"
#include "history/HistoryTestSupport.h"
#include "history/TFormDiff.h"
#include "history/TFormHistory.h"
#include "platform/FileSystem.h"
#include "support/MainWindowRun.h"
#include "support/ModalAnswerer.h"

namespace {

// Caption and body text of one message or yes/no window, as recorded by Answers.
struct Shown {
    std::string caption, text;
};

// What the compare view showed, taken while it is open.
struct SeenDiff {
    std::string title, oldLabel, newLabel, letters, changes;
};

// One character per diff line, = same, - removed and + added, as in the compare test.
std::string Letters(const std::vector<TDiffLine>& script) {
    std::string s;
    for (const TDiffLine& l : script)
        s += l.Kind == TDiffKind::Same ? '=' : l.Kind == TDiffKind::Removed ? '-' : '+';
    return s;
}

// Answers each modal window in turn: message windows are recorded and closed,
// yes/no windows answered "Да", compare views recorded and closed.
class Answers {
public:
    // Queues one handler per expected modal window, each taking the next window in turn, so the
    // count must match what the command opens, e.g. 2 for a question and then its result.
    explicit Answers(int windows = 3) {
        for (int i = 0; i < windows; ++i)
            answerer_.Then([this](QWidget* modal) {
                // The window's type decides what is recorded; each is closed through its own
                // button so the form takes its normal path.
                if (auto* form = qobject_cast<TMessageForm*>(modal)) {
                    shown_.push_back({FromQString(form->windowTitle()), FromQString(form->Panel1->text())});
                    form->sBitBtn->click();
                } else if (auto* ask = qobject_cast<TFOkDialog*>(modal)) {
                    shown_.push_back({FromQString(ask->windowTitle()), FromQString(ask->sPanel1->text())});
                    ask->sBitBtnOk->click();
                } else if (auto* diff = qobject_cast<TFormDiff*>(modal)) {
                    diffs_.push_back({FromQString(diff->windowTitle()), FromQString(diff->LabelOld->text()),
                                      FromQString(diff->LabelNew->text()), Letters(diff->Script()),
                                      FromQString(diff->LabelChanges->text())});
                    diff->ButtonClose->click();
                } else {
                    // Any other modal window is closed without being recorded.
                    modal->close();
                }
            });
    }
    const std::vector<Shown>& Messages() const { return shown_; }
    const std::vector<SeenDiff>& Diffs() const { return diffs_; }

private:
    ModalAnswerer answerer_;
    std::vector<Shown> shown_;
    std::vector<SeenDiff> diffs_;
};

class HistoryWindows : public WithController<MainWindowRun> {
protected:
    // The controller lives under the home folder the main window run uses, in ZorEN_MQTT/Objects.
    HistoryWindows() { PlaceController(Home().Path() + "/ZorEN_MQTT/Objects"); }
    // Clears any clock a test installed so it does not carry into another test.
    ~HistoryWindows() override { TConfigHistory::NowMs = nullptr; }
};

TEST_F(HistoryWindows, TransferCommandsKeepVersionsAndAHistoryFaultOnlyReachesTheStatusBar) {
    const std::string document = "{\"name\":\"" + std::string("Объект"_w) + "\"}\r\n";
    LoopbackServer s;
    // The read command posts to /configuration and gets the document back; the write command puts
    // it and gets the accepting reply.
    s.On("POST", "/configuration", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(document, "application/json");
    });
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    TFormZorenMain& w = Start();

    // The same read and write run with the history writable, then blocked; the user's messages and
    // the file must come out the same both times.
    for (bool blocked : {false, true}) {
        const std::string what = blocked ? "history blocked" : "history writable";
        // Each pass starts without the controller folder, so versions from the first pass cannot
        // show in the second.
        std::filesystem::remove_all(fs1251::NativePath(controller_.Path));
        PutFile("{\"old\":1}");
        // A file where the history folder should be: nothing can be kept there.
        if (blocked) TempDir::WriteFile(fs1251::NativePath(HistoryFolder(controller_.Path)), "in the way");
        // The panel is cleared so that any fault text found there comes from this pass.
        w.StatusBar1Panels[1]->clear();

        // A separate Answers for each command keeps apart which message came from which command.
        Answers read(1);
        ReadConfiguration(&w, controller_);
        Answers put(1);
        PutConfiguration(&w, controller_);

        ASSERT_EQ(read.Messages().size(), 1u) << what;
        EXPECT_EQ(read.Messages()[0].caption, "Внимание"_w) << what;
        EXPECT_EQ(read.Messages()[0].text, "Успешно прочитано"_w) << what;
        ASSERT_EQ(put.Messages().size(), 1u) << what;
        EXPECT_EQ(put.Messages()[0].text, "Успешно записано в ЗОРЕН ..."_w) << what;
        EXPECT_EQ(FileBytes(), document) << what;
        // The write sends exactly the document the read stored in mqtt.json.
        EXPECT_EQ(s.Requests().back().body, document) << what;

        const std::string panel = FromQString(w.StatusBar1Panels[1]->text());
        // With the history blocked, the fault reaches only the status bar, starting with the fault
        // text and the history folder's path.
        if (blocked) {
            EXPECT_EQ(
                panel.rfind(
                    std::string("История конфигураций не записана: "_w) + HistoryFolder(controller_.Path), 0),
                0u)
                << panel;
        } else {
            EXPECT_EQ(panel, "") << what;
            // Newest first: the accepted write, the read, and the old file kept as Found before
            // the read replaced it.
            EXPECT_EQ(Summary(), (std::vector<std::string>{S(THistorySource::Write, document),
                                                           S(THistorySource::Read, document),
                                                           S(THistorySource::Found, "{\"old\":1}")}));
            EXPECT_TRUE(Versions()[0].Accepted);
        }
    }
}

TEST_F(HistoryWindows, AFailedReadAddsNothingAndChangesNothing) {
    PutFile("{\"old\":1}");
    // A port with nothing listening, so the read fails.
    controller_.Ip = "127.0.0.1:" + std::to_string(ClosedPort());
    TFormZorenMain& w = Start();
    Answers answers(1);
    ReadConfiguration(&w, controller_);
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].caption, "Ошибка"_w);
    EXPECT_EQ(FileBytes(), "{\"old\":1}");
    // A failed read does not even create the history folder.
    EXPECT_FALSE(fs1251::PathExists(HistoryFolder(controller_.Path)));
}

TEST_F(HistoryWindows, EditorSavesAreKeptByteForByte) {
    Start();
    PutFile("{\r\n\t\"a\": 1\r\n}\r\n");
    {
        TFormJsonEditor editor(nullptr, &controller_);
        editor.FilePath = File();
        editor.show();
        // The text has no final line break; the kept versions and the file below end in CR LF, so
        // the save adds one.
        editor.SetEditorText("{\r\n\t\"a\": 2\r\n}");
        editor.mSaveClick();
        editor.SetEditorText("{\r\n\t\"a\": 3\r\n}");
        // Marking the text as changed makes ButtonOKClick ask about saving before closing.
        editor.TextChanged = true;
        Answers yes(1);
        editor.ButtonOKClick();  // "Сохранить изменения JSON файла ?" answered "Да"
        ASSERT_EQ(yes.Messages().size(), 1u);
    }
    EXPECT_EQ(Summary(), (std::vector<std::string>{S(THistorySource::Save, "{\r\n\t\"a\": 3\r\n}\r\n"),
                                                   S(THistorySource::Save, "{\r\n\t\"a\": 2\r\n}\r\n"),
                                                   S(THistorySource::Found, "{\r\n\t\"a\": 1\r\n}\r\n")}));
    EXPECT_EQ(FileBytes(), "{\r\n\t\"a\": 3\r\n}\r\n");
}

TEST_F(HistoryWindows, HistoryWindowListsComparesAndRestores) {
    Start();
    long long clock = 1797073800123;  // 2026-12-12 11:10:00.123 UTC
    // A static pointer lets the lambda capture nothing while still advancing the local clock on
    // each call.
    static long long* now = nullptr;
    now = &clock;
    // Each call hands out the next millisecond, so versions get distinct times; once they are
    // added, clock is one past the last value, which makes the newest version's time clock - 1.
    TConfigHistory::NowMs = [] { return (*now)++; };
    std::string error;
    ASSERT_TRUE(StoreReceivedConfiguration(controller_, "{\n\"a\": 1,\n\"b\": 2\n}\n", error));
    NoteSentConfiguration(controller_, "{\n\"a\": 1,\n\"b\": 2\n}\n",
                          "configuration error: bad value at pos 9\r\n");
    // The hand edit adds no version by itself, so the list below still shows two.
    PutFile("{\n\"a\": 1,\n\"b\": 3\n}\n");

    TFormHistory form(nullptr, controller_);
    form.show();
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 2);
    const QTreeWidgetItem* newest = form.ListView1->topLevelItem(0);
    EXPECT_EQ(newest->text(0), HistoryLocalTime(clock - 1));
    EXPECT_EQ(FromQString(newest->text(1)), "Записана, контроллер не принял"_w);
    // The size column is the document's byte count: {\n"a": 1,\n"b": 2\n}\n is 19 bytes.
    EXPECT_EQ(newest->text(2), QStringLiteral("19"));
    // The reply column shows the rejecting reply without its trailing CR LF.
    EXPECT_EQ(newest->text(3), QStringLiteral("configuration error: bad value at pos 9"));
    // A UTF-8 reply used to show as if it were 1251.
    {
        TConfigHistory kept(controller_.Path);
        ASSERT_TRUE(kept.Add(THistorySource::Write, "{}", "ошибка: нет ключа\r\n", false, error)) << error;
        TFormHistory utf8(nullptr, controller_);
        EXPECT_EQ(utf8.ListView1->topLevelItem(0)->text(3), QString::fromUtf8("ошибка: нет ключа"));
        // The added version's file is deleted again, so the form opened earlier and the rest of
        // the test still deal with two versions.
        ASSERT_TRUE(std::filesystem::remove(fs1251::NativePath(kept.Folder() + "/" + kept.Versions()[0].Name)));
    }
    // The viewer shows the newest version's document, here without its final line break.
    EXPECT_EQ(form.SynEdit1->text(), QStringLiteral("{\n\"a\": 1,\n\"b\": 2\n}"));
    // Comparing versions stays disabled until two are selected.
    EXPECT_FALSE(form.ButtonCompareVersions->isEnabled());

    {
        Answers answers(1);
        // Against the current file, only the "b" line changed, 2 to 3.
        form.ButtonCompareCurrentClick();
        ASSERT_EQ(answers.Diffs().size(), 1u);
        EXPECT_EQ(answers.Diffs()[0].letters, "==-+=");
        EXPECT_EQ(answers.Diffs()[0].newLabel, "Стало: Текущий mqtt.json"_w);
        EXPECT_EQ(answers.Diffs()[0].changes, "Изменений: 1"_w);
    }
    {
        // Both listed versions hold the same document, so comparing them finds no change.
        form.ListView1->selectAll();
        EXPECT_TRUE(form.ButtonCompareVersions->isEnabled());
        Answers answers(1);
        form.ButtonCompareVersionsClick();
        ASSERT_EQ(answers.Diffs().size(), 1u);
        EXPECT_EQ(answers.Diffs()[0].changes, "Документы совпадают"_w);
    }
    {
        form.ListView1->clearSelection();
        // Index 1 is the older Read version.
        form.ListView1->topLevelItem(1)->setSelected(true);
        const long long restoredTime = form.Versions[1].TimeMs;
        Answers answers(2);  // the question, then the result
        form.ButtonRestoreClick();
        ASSERT_EQ(answers.Messages().size(), 2u);
        EXPECT_EQ(answers.Messages()[0].text, std::string("Восстановить в mqtt.json версию от "_w) +
                                                  FromQString(HistoryLocalTime(restoredTime)) +
                                                  std::string(" ? Текущий файл останется в истории."_w));
        EXPECT_EQ(answers.Messages()[1].text, "Успешно восстановлено"_w);
    }
    EXPECT_EQ(FileBytes(), "{\n\"a\": 1,\n\"b\": 2\n}\n");
    // The restore added the hand-edited file as Found and then the Restore version on top.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 4) << "the hand-edited file, then the restore";
    EXPECT_EQ(FromQString(form.ListView1->topLevelItem(0)->text(1)), "Восстановлена из истории"_w);
    EXPECT_EQ(FromQString(form.ListView1->topLevelItem(1)->text(1)), "Найдена на диске"_w);
    form.close();
}

TEST_F(HistoryWindows, CompareViewStepsThroughChangesAndShowsBreaks) {
    TFormDiff form(nullptr);
    const std::string cyrillic = std::string("\"name\": \"Школа\",\n"_w);
    // The old text ends its first line in CR LF and the rest in LF, so its breaks are mixed; the
    // new one uses LF throughout and changes x from 1 to 2.
    form.ShowDiff("a", "{\r\n" + cyrillic + "\"x\": 1\n}\n", "b", "{\n" + cyrillic + "\"x\": 2\n}\n");
    form.show();
    // By default a change of break alone is no change; a note says the breaks differ.
    EXPECT_EQ(Letters(form.Script()), "==-+=");
    EXPECT_FALSE(form.LabelNote->isHidden());
    EXPECT_EQ(FromQString(form.LabelNote->text()),
              "Переводы строк различаются (было смешанные, стало LF): строки сравниваются без них."_w);
    // Exact comparison also counts the first line's break change, giving a second change.
    form.CheckBoxExact->click();
    EXPECT_EQ(Letters(form.Script()), "-+=-+=");
    EXPECT_EQ(FromQString(form.LabelChanges->text()), "Изменений: 2"_w);
    EXPECT_EQ(form.SynEdit1->text(2), QString::fromUtf8("\"name\": \"Школа\",\n"));

    // The margin names the break of a changed line: here CR LF gave way to LF.
    auto margin = [&](int line) {
        char buf[128] = {};
        form.SynEdit1->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, buf);
        return std::string(buf);
    };
    EXPECT_NE(margin(0).find("CR LF"), std::string::npos) << margin(0);
    EXPECT_NE(margin(1).find("LF"), std::string::npos) << margin(1);
    EXPECT_EQ(margin(2).find("LF"), std::string::npos) << margin(2);

    int line = -1, index = 0;
    struct Step {
        bool next;
        int change, line;
    } steps[] = {{true, 0, 0}, {true, 1, 3}, {true, 0, 0}, {false, 1, 3}, {false, 0, 0}};
    for (const Step& st : steps) {
        if (st.next)
            form.ButtonNext->click();
        else
            form.ButtonPrev->click();
        form.SynEdit1->getCursorPosition(&line, &index);
        EXPECT_EQ(form.CurrentChange(), st.change) << st.next;
        EXPECT_EQ(line, st.line) << st.next;
    }
    // Change index 0 is shown as change 1 of 2.
    EXPECT_EQ(FromQString(form.LabelChanges->text()), "Изменение 1 из 2"_w);
}

// The document view took Escape for itself, so neither window closed on it.
TEST_F(HistoryWindows, EscapeClosesTheCompareAndHistoryWindows) {
    PutFile("{}\n");
    TFormHistory history(nullptr, controller_);
    TFormDiff diff(nullptr);
    diff.ShowDiff("a", "{}", "b", "{ }");
    for (QDialog* window : {static_cast<QDialog*>(&history), static_cast<QDialog*>(&diff)}) {
        window->show();
        QsciScintilla* view = window->findChild<QsciScintilla*>(QStringLiteral("SynEdit1"));
        ASSERT_NE(view, nullptr);
        view->setFocus();
        // Escape is sent to the document view itself, which must pass it on so the window closes.
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
    history.show();
    // Escape from the version list closes the history window as well.
    QTest::keyClick(history.ListView1, Qt::Key_Escape);
    EXPECT_FALSE(history.isVisible());
}

// The editor's unsaved text (a draft) is listed apart from the versions.
TEST_F(HistoryWindows, DraftsAreListedApartFromTheVersions) {
    PutFile("{}\n");
    {
        TFormHistory none(nullptr, controller_);
        // With no draft, the drafts list is hidden entirely.
        EXPECT_TRUE(none.ListViewDrafts->isHidden());
    }
    std::string error;
    ASSERT_TRUE(StoreDraft(ControllerDraftFolder(controller_.Path), File(), "{\"typed\": 1}", error)) << error;
    TFormHistory form(nullptr, controller_);
    form.show();
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0) << "a draft is no version";
    ASSERT_FALSE(form.ListViewDrafts->isHidden());
    ASSERT_EQ(form.ListViewDrafts->topLevelItemCount(), 1);
    // Column 1 of a draft names the file it was typed for.
    EXPECT_EQ(FromQString(form.ListViewDrafts->topLevelItem(0)->text(1)), File());
    form.ListViewDrafts->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(form.SynEdit1->text(), QStringLiteral("{\"typed\": 1}"));
    // A draft can be viewed but not restored.
    EXPECT_FALSE(form.ButtonRestore->isEnabled());
    form.close();
}

TEST_F(HistoryWindows, CompareWithTheControllerReadsIntoMemoryOnly) {
    LoopbackServer s;
    s.On("POST", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\n\"a\": 1\n}\n", "application/json");
    });
    s.Start();
    controller_.Ip = s.HostPort();
    controller_.Login = "admin";
    controller_.Password = "secret";
    TFormZorenMain& w = Start();

    {
        Answers answers(1);
        // With no mqtt.json, the compare stops before sending any request.
        CompareWithController(&w, controller_);
        ASSERT_EQ(answers.Messages().size(), 1u) << "no file: nothing to compare";
        EXPECT_EQ(answers.Messages()[0].text, std::string("Нет файла: "_w) + File());
        EXPECT_TRUE(s.Requests().empty());
    }
    PutFile("{\n\"a\": 2\n}\n");
    {
        Answers answers(1);
        CompareWithController(&w, controller_);
        ASSERT_EQ(answers.Diffs().size(), 1u);
        // Only the "a" line differs: 1 on the controller, 2 in the file.
        EXPECT_EQ(answers.Diffs()[0].letters, "=-+=");
        EXPECT_EQ(answers.Diffs()[0].oldLabel, std::string("Было: Контроллер "_w) + s.HostPort());
        const auto seen = s.Requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "POST");
        // The compare sends a single POST, made as HTTP/1.0.
        EXPECT_EQ(seen[0].version, "HTTP/1.0");
        EXPECT_EQ(seen[0].Header("Authorization"), "Basic YWRtaW46c2VjcmV0");
    }
    // The comparison kept the controller's document in memory: mqtt.json is unchanged and no
    // history folder was created.
    EXPECT_EQ(FileBytes(), "{\n\"a\": 2\n}\n");
    EXPECT_FALSE(fs1251::PathExists(HistoryFolder(controller_.Path)));

    // A failed exchange shows the same error as the read command.
    controller_.Ip = "127.0.0.1:" + std::to_string(ClosedPort());
    // The compare and the read both run against the same closed port so their error texts can be
    // compared.
    Answers compare(1);
    CompareWithController(&w, controller_);
    Answers read(1);
    ReadConfiguration(&w, controller_);
    ASSERT_EQ(compare.Messages().size(), 1u);
    ASSERT_EQ(read.Messages().size(), 1u);
    EXPECT_EQ(compare.Messages()[0].caption, "Ошибка"_w);
    // The library's own words name the milliseconds the attempt took, which differ between two tries.
    auto timeless = [](const std::string& text) {
        return std::regex_replace(text, std::regex("after [0-9]+ ms"), "after # ms");
    };
    EXPECT_EQ(timeless(compare.Messages()[0].text), timeless(read.Messages()[0].text));
}

TEST_F(HistoryWindows, CommandsSitInTheServiceMenuAndAfterTheContextMenusSeparator) {
    TFormZorenMain& w = Start();
    std::vector<std::string> service;
    for (const QAction* a : w.mService->actions()) service.push_back(FromQString(a->text()));
    ASSERT_GE(service.size(), 2u);
    EXPECT_EQ(service[0], "История конфигураций ..."_w);
    EXPECT_EQ(service[1], "Сравнить с контроллером ..."_w);
    const auto popup = w.PopupMenu1->actions();
    // The history item is found by object name, since its position in the context menu is what is
    // being checked.
    const auto at = std::find_if(popup.begin(), popup.end(), [](const QAction* a) {
        return a->objectName() == QStringLiteral("mHistory");
    });
    ASSERT_NE(at, popup.end());
    // The item must follow a separator and be followed directly by the compare item.
    EXPECT_TRUE((*(at - 1))->isSeparator());
    EXPECT_EQ((*(at + 1))->objectName(), QStringLiteral("mCompare"));
}

}  // namespace

namespace {

TEST_F(HistoryWindows, HistoryWindowKeepsItsSizeColumnsAndSplitter) {
    Start();
    QSize size;
    QList<int> parts;
    {
        TFormHistory form(nullptr, controller_);
        form.show();
        // Size, a column width and splitter sizes are set to values a new window would not have by
        // default.
        form.resize(900, 650);
        form.ListView1->setColumnWidth(1, 301);
        QCoreApplication::processEvents();
        form.Splitter1->setSizes({150, 400});
        QCoreApplication::processEvents();
        size = form.size();
        parts = form.Splitter1->sizes();
        // Confirms the splitter took the uneven split, so a matching split later cannot come from
        // an even default.
        ASSERT_LT(parts.value(0), parts.value(1));
        // The form is closed by reject, and a new form for the same controller must come back with
        // the same geometry.
        form.reject();
    }
    TFormHistory again(nullptr, controller_);
    again.show();
    QCoreApplication::processEvents();
    // The reopened window matches the size, column width and splitter sizes that were read back
    // from the first one.
    EXPECT_EQ(again.size(), size);
    EXPECT_EQ(again.ListView1->columnWidth(1), 301);
    EXPECT_EQ(again.Splitter1->sizes(), parts);
    again.reject();
}

}  // namespace
