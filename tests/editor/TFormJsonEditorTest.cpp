// The configuration editor window: loading, read errors, saving, closing,
// the stored layout, and the blocks page driven through its handlers.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>

#include "config/DEVICE_VELT.h"
#include "dialogs/WindowText.h"
#include "app/TRunEnding.h"
#include "editor/EditConfiguration.h"
#include "editor/TFormAddDev.h"
#include "editor/TFormJsonEditor.h"
#include "editor/TRadioGroup.h"
#include "editor/ConfigDrafts.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsRun.h"
#include "support/TempDir.h"

namespace {

// The devices mix blocks with entries that give no block: an unknown "XYZ", a bare string and a
// lowercase "sys". The list test below shows four blocks from these seven entries. The HTTP
// password "admin:pa:ss" tests the split at the first colon only.
const char* const kBlocksJson = R"({
  "mqtt": { "host": "10.1.2.3", "port": 8883, "username": "user", "password": "secret", "qos": 0,
            "retain": false, "willTopic": "wt", "willMessage": "wm" },
  "http": { "password": "admin:pa:ss" },
  "buildings": [ {
    "id": "b-17",
    "connection": { "type": "ravikgw", "ip": "192.168.0.5", "port": 4001, "serial": "/dev/ttyS0" },
    "devices": [
      { "type": "SYS", "topics": { "MQT/1": { "CNN": { "r": 1, "w": -1 }, "BTR": { "r": 4, "w": -1 } },
                                   "ALR/1": { "STT": { "r": 3 } } } },
      { "type": "VELT", "addr": 3, "params": { "type3": 7, "type5": -1 },
        "topics": { "FAL/2": { "STT": { "r": 3 } }, "FAL/3": { "STT": { "r": 3 }, "TMP": { "r": 9 } },
                    "ALR/1": { "STT": { "r": 9 } }, "SCM/1": { "STT": { "r": 3 } }, "WTR/1": { "LVL": { "r": 1 } },
                    "GAS/1": { "STT": { "r": 0 } } } },
      { "type": "XYZ" },
      "not an object",
      { "type": "RUML", "addr": 5 },
      { "type": "sys" },
      { "type": "SYS" }
    ]
  } ]
}
)";

// Converts a UTF-8 literal to the 1251 bytes that the window's texts are compared in.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }
// Gives the 1251 bytes of a widget's QString.
std::string Text(const QString& s) { return FromQString(s); }

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A controller's folder as the register gives it: inside the data folder's Objects.
        folder = settings.Home().Path() + "/ZorEN_MQTT/Objects/obj";
        fs1251::CreateDirs(folder);
        controller.Name = "obj";
        controller.Path = folder;
        // The controller's mqtt.json is the file Open and EditConfiguration work on, and the file
        // whose drafts go into the controller's "drafts" folder.
        file = folder + "/mqtt.json";
    }
    // -1 turns the injected write fault off. Resetting it here keeps a test that sets it from
    // making the next test's writes fail.
    void TearDown() override { fs1251::SetWriteFaultAfter(-1); }

    void Write(const std::string& bytes) { TempDir::WriteFile(file, bytes); }
    std::string Read() const { return TempDir::ReadFile(file); }

    // A shown editor over the file; modal windows it opens are answered by `answerer`.
    std::unique_ptr<TFormJsonEditor> Open() {
        auto editor = std::make_unique<TFormJsonEditor>(nullptr, &controller);
        editor->FilePath = file;
        // show() is where the file is read and any message is shown, so a ModalAnswerer must
        // already exist when Open() is called.
        editor->show();
        return editor;
    }

    // Sends press and release straight to the widget, not through focus. text carries the typed
    // character for keys that insert one, as Tab does.
    static void Key(QWidget* target, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Clicks at (40, 10) inside the widget. The release reports no buttons still held, as a real
    // release does.
    static void Click(QWidget* target) {
        const QPointF at(40, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // Every text ends in "|", so a search for "text|" matches a whole text and not just its start.
    static std::string MessageOf(const ModalSeen& seen) {
        std::string all;
        for (const QString& t : seen.texts) all += Text(t) + "|";
        return all;
    }

    SettingsRun settings;
    ZOREN_OBJECT controller;
    std::string folder;
    std::string file;
};

TEST_F(EditorWindow, BrokenFileOpensWithTheMessageAndTheCaretAtTheFault) {
    // 1251 letters before the fault: the reader's byte offset must be mapped to the UTF-8 text.
    const std::string broken = W("{\r\n  \"name\": \"Котельная\",\r\n  \"on\": @1\r\n}\r\n");
    Write(broken);
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    auto editor = Open();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_NE(MessageOf(answerer.Seen()[0]).find(std::string("Ошибка чтения json файла..."_w) + "|"),
              std::string::npos)
        << MessageOf(answerer.Seen()[0]);
    EXPECT_EQ(Text(answerer.Seen()[0].caption), "Ошибка"_w);
    // The codec detects 1251 from the bytes, and the window keeps that encoding for saving.
    EXPECT_EQ(editor->FileFormat().encoding, TTextFileCodec::Encoding::Ansi);

    const std::string text = editor->EditorText();
    // The editor holds UTF-8 without the final CR LF. Saving adds the break back, as the file read
    // below shows.
    EXPECT_EQ(text, "{\r\n  \"name\": \"Котельная\",\r\n  \"on\": @1\r\n}");
    const long caret = editor->SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The caret lands on "@" even though "Котельная" is 9 bytes in the 1251 file and 18 in the
    // editor's UTF-8.
    EXPECT_EQ(std::size_t(caret), text.find("@"));
    // The fault is on the third line and ErrorLine is 2, so it counts from zero; -1 means no fault
    // place.
    EXPECT_EQ(editor->ErrorLine(), 2);
    // No blocks are loaded from a text the reader rejected.
    EXPECT_EQ(editor->ListBoxDevices->count(), 0);

    // Mend it with the key that deletes at the caret, save, and open it again:
    // no message, and still 1251 on disk.
    Key(editor->SynEdit1, Qt::Key_Delete);
    // Delete removes the character at the caret, the "@", which mends the syntax.
    EXPECT_EQ(editor->EditorText(), "{\r\n  \"name\": \"Котельная\",\r\n  \"on\": 1\r\n}");
    EXPECT_TRUE(editor->TextChanged);
    editor->mSaveClick();
    // The file stays 1251 and gets back its final CR LF.
    EXPECT_EQ(Read(), W("{\r\n  \"name\": \"Котельная\",\r\n  \"on\": 1\r\n}\r\n"));
    editor->ButtonCancel->click();
    // The first window is destroyed before the second opens, so the two never share the file.
    editor.reset();

    // An answerer with no steps only records. An empty record means the reopening showed no
    // message.
    ModalAnswerer none;
    auto again = Open();
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(again->ErrorLine(), -1);
}

TEST_F(EditorWindow, Utf8MarkIsDroppedOnSavingSoTheFileParsesAgain) {
    // The reader does not skip a mark: the file is reported once, and saving mends it.
    Write("\xEF\xBB\xBF{\"n\": \"Да\"}\r\n");
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    auto editor = Open();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    // The mark is not part of the editor text.
    EXPECT_EQ(editor->EditorText(), "{\"n\": \"Да\"}");
    editor->mSaveClick();
    // The file is written without the mark, so the reader accepts it on the next opening.
    EXPECT_EQ(Read(), "{\"n\": \"Да\"}\r\n");
    editor.reset();
    ModalAnswerer none;
    auto again = Open();
    EXPECT_TRUE(none.Seen().empty());
}

TEST_F(EditorWindow, BlockSettingsThatAreNoTextAreReportedAsAReadError) {
    // "params" holding an object stops the reading; the window reports it
    // instead of letting the exception through, and fills no block list.
    Write(
        R"({"buildings": [ { "devices": [ { "type": "SYS" }, { "type": "VELT", "params": { "type1": {} } } ] } ]})");
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    auto editor = Open();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_NE(MessageOf(answerer.Seen()[0]).find(std::string("Ошибка чтения json файла..."_w) + "|"),
              std::string::npos);
    EXPECT_EQ(editor->ListBoxDevices->count(), 0);
    EXPECT_EQ(editor->ErrorLine(), -1);  // the message names no position
}

TEST_F(EditorWindow, FileSavedUntouchedComesBackByteForByte) {
    // Each case is a file shape that saving without an edit must keep exactly: its encoding, its
    // breaks, and its final break or lack of one.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"1251, CR LF", W("{\"n\": \"Пароль №1\"}\r\n")},
        {"UTF-8, LF", "{\n  \"n\": \"Пароль\"\n}\n"},
        {"no final break", "{\r\n}"},
        {"mixed breaks", "{\n\"a\": 1\r\n}\r\n"},
    };
    // Each pass makes a new window; the previous one is destroyed when its pointer is replaced at
    // the end of the pass.
    for (const auto& c : cases) {
        Write(c.bytes);
        ModalAnswerer answerer;
        auto editor = Open();
        EXPECT_TRUE(answerer.Seen().empty()) << c.what;
        editor->mSaveClick();
        EXPECT_EQ(Read(), c.bytes) << c.what;
    }
}

// "Ω" and emoji used to be written as "?" into a 1251 file without a word.
TEST_F(EditorWindow, CharactersA1251FileCannotHoldAreAskedAboutBeforeSaving) {
    const std::string original = W("{\"n\": \"Дом\"}\r\n");
    // "Ω" and the emoji have no 1251 code, while "Дом" has.
    const std::string typed = "{\"n\": \"Дом Ω\",\r\n\"e\": \"😀\"}";
    // The button the second question is answered with, what the file must then hold, and whether
    // the window must have closed.
    const struct {
        const char* button;
        std::string written;
        bool closed;
    } cases[] = {
        {"ButtonGoBack", original, false},
        {"ButtonQuestionMarks", W("{\"n\": \"Дом ?\",\r\n\"e\": \"?\"}\r\n"), true},
        {"ButtonUtf8", typed + "\r\n", true},
    };
    for (const auto& c : cases) {
        Write(original);
        auto editor = Open();
        editor->SetEditorText(typed);
        editor->TextChanged = true;
        ModalAnswerer answerer;
        // The first modal is the save question, answered "Да"; the second is the question about
        // the characters.
        answerer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
        answerer.Then([&c](QWidget* modal) { modal->findChild<QPushButton*>(c.button)->click(); });
        editor->ButtonOKClick();
        ASSERT_EQ(answerer.Seen().size(), 2u) << c.button;
        EXPECT_NE(answerer.Seen()[1].texts.join('|').indexOf(
                      QString::fromUtf8("«Ω» (строка 1, столбец 12), «😀» (строка 2, столбец 7)")),
                  -1)
            << answerer.Seen()[1].texts.join('|').toStdString();
        EXPECT_EQ(Read(), c.written) << c.button;
        EXPECT_EQ(editor->isHidden(), c.closed) << c.button;
        // None of the three answers changes what the editor shows.
        EXPECT_EQ(editor->EditorText(), typed) << "the text itself is kept";
    }
    // Once saved as UTF-8 the file reads back as UTF-8, and no question comes again.
    Write(typed);
    auto editor = Open();
    ModalAnswerer answerer;
    // The UTF-8 file has no final break, and the save keeps it that way, so the file equals typed
    // exactly.
    editor->mSaveClick();
    EXPECT_TRUE(answerer.Seen().empty());
    EXPECT_EQ(Read(), typed);
}

// Every way of closing used to lose typed work; it is kept as a draft and offered at the next opening.
TEST_F(EditorWindow, UnsavedTextIsKeptAsADraftAndOfferedAgain) {
    const std::string original = "{\r\n}\r\n";
    const std::string typed = "{\r\n\"typed\": \"Ω\"\r\n}";
    const std::string drafts = folder + "/drafts";
    // This stays alive across all closings, because the SIGTERM closing raises the signal while it
    // exists.
    TRunEnding ending;
    // Five ways of closing a window that holds typed, unsaved text. Each must leave the file as it
    // was and leave a draft of the text.
    const std::vector<std::pair<const char*, std::function<void(TFormJsonEditor&)>>> closings = {
        {"Отмена", [](TFormJsonEditor& e) { e.ButtonCancel->click(); }},
        {"Выход", [](TFormJsonEditor& e) { e.mCloseClick(); }},
        {"close box", [](TFormJsonEditor& e) { e.close(); }},
        {"OK, \"Нет\"",
         [](TFormJsonEditor& e) {
             ModalAnswerer no;
             no.Then(ModalAnswerer::ClickButton(ToQString("Нет"_w)));
             // OK asks whether to save; "Нет" declines and the window closes.
             e.ButtonOKClick();
         }},
        {"SIGTERM", [](TFormJsonEditor& e) {
             // The window is hidden first so that exec() shows it again as a modal. The answerer's
             // step runs once it is up and raises the signal inside the loop.
             e.hide();
             ModalAnswerer signal;
             signal.Then([](QWidget*) { ::raise(SIGTERM); });
             e.exec();
             // The ending's last steps, so that they close no window of the next opening.
             for (int i = 0; i < 5; ++i) QApplication::processEvents();
         }}};
    for (const auto& [how, closeIt] : closings) {
        Write(original);
        {
            // The inner scope destroys the window before the file and the drafts are looked at.
            auto editor = Open();
            editor->SetEditorText(typed);
            editor->TextChanged = true;
            closeIt(*editor);
            EXPECT_TRUE(editor->isHidden()) << how;
        }
        EXPECT_EQ(Read(), original) << how << ": the closing itself saves nothing";
        TDraft draft;
        // A draft of the controller's mqtt.json lives in the controller's "drafts" folder.
        ASSERT_TRUE(FindDraft(drafts, file, draft)) << how;
        EXPECT_EQ(draft.Text, typed) << how;

        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
        auto editor = Open();
        ASSERT_EQ(answerer.Seen().size(), 1u) << how;
        // The question names the draft's time as DraftTimeText formats it. The draft's own time is
        // passed as both arguments.
        EXPECT_NE(MessageOf(answerer.Seen()[0])
                      .find(std::string("Найден несохранённый текст от "_w) +
                            DraftTimeText(draft.TimeMs, draft.TimeMs) + std::string(". Восстановить?"_w)),
                  std::string::npos)
            << how;
        // The question's caption is the file path.
        EXPECT_EQ(Text(answerer.Seen()[0].caption), file);
        EXPECT_EQ(editor->EditorText(), typed) << how;
        EXPECT_TRUE(editor->TextChanged) << how << ": \"OK\" asks about the restored text";
        editor->mSaveClick();
        // The restored text is saved with a final CR LF.
        EXPECT_EQ(Read(), typed + "\r\n") << how;
        EXPECT_FALSE(FindDraft(drafts, file, draft)) << how << ": a save removes the draft";
        editor->ButtonCancel->click();
        // Cancel with text equal to the file leaves no draft behind.
        EXPECT_FALSE(FindDraft(drafts, file, draft)) << how << ": the file holds the text now";
    }
}

// Text equal to the file is no draft, and a draft declined stays for the history window.
TEST_F(EditorWindow, DraftsOnlyForTextTheFileDoesNotHold) {
    Write("{}");
    TDraft draft;
    {
        auto editor = Open();
        // The Right arrow sets TextChanged without changing the text. Cancel therefore leaves no
        // draft, because the text equals the file.
        Key(editor->SynEdit1, Qt::Key_Right);  // TextChanged, the text as it was
        editor->ButtonCancel->click();
    }
    EXPECT_FALSE(FindDraft(folder + "/drafts", file, draft));
    {
        auto editor = Open();
        editor->SetEditorText("{\"x\": 1}");
        editor->TextChanged = true;
        ModalAnswerer yes;
        yes.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
        // "Да" saves the text, so no draft is needed.
        editor->ButtonOKClick();  // "Сохранить изменения JSON файла ?" "Да"
    }
    EXPECT_FALSE(FindDraft(folder + "/drafts", file, draft));
    // Another file than the controller's mqtt.json: its draft is in the data folder.
    const std::string other = folder + "/other.json";
    TempDir::WriteFile(other, "{}");
    {
        auto editor = std::make_unique<TFormJsonEditor>(nullptr, &controller);
        editor->FilePath = other;
        editor->show();
        editor->SetEditorText("{\"y\": 2}");
        editor->TextChanged = true;
        // Closing with changed text keeps a draft of other.json.
        editor->close();
    }
    EXPECT_TRUE(FindDraft(DataFolder + "Drafts", other, draft));
    {
        ModalAnswerer no;
        no.Then(ModalAnswerer::ClickButton(ToQString("Нет"_w)));
        auto editor = std::make_unique<TFormJsonEditor>(nullptr, &controller);
        editor->FilePath = other;
        editor->show();
        // The single modal is the restore question, answered "Нет". The window then shows the file
        // as it is, with TextChanged clear.
        EXPECT_EQ(no.Seen().size(), 1u);
        EXPECT_EQ(editor->EditorText(), "{}");
        EXPECT_FALSE(editor->TextChanged);
    }
    EXPECT_TRUE(FindDraft(DataFolder + "Drafts", other, draft)) << "declined, not deleted";
}

TEST_F(EditorWindow, OkAsksOnlyAfterAKeyWasPressed) {
    Write(kBlocksJson);
    {
        // A mouse click alone: closes without a question, nothing written.
        auto editor = Open();
        // A click moves nothing into the text and leaves TextChanged clear, so OK closes without
        // asking.
        Click(editor->SynEdit1->viewport());
        EXPECT_FALSE(editor->TextChanged);
        ModalAnswerer answerer;
        fs1251::DeleteFile(file + ".none");
        editor->ButtonOKClick();
        EXPECT_TRUE(answerer.Seen().empty());
        // Without a question OK still accepts and hides the window.
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_TRUE(editor->isHidden());
    }
    for (bool yes : {false, true}) {
        // A cursor key changes nothing in the text but still asks.
        auto editor = Open();
        Key(editor->SynEdit1, Qt::Key_Right);
        EXPECT_TRUE(editor->TextChanged);
        // Change the file behind the editor's back, to see whether "yes" writes.
        Write("{}");
        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::ClickButton(ToQString(yes ? "Да"_w : "Нет"_w)));
        editor->ButtonOKClick();
        ASSERT_EQ(answerer.Seen().size(), 1u) << yes;
        EXPECT_NE(MessageOf(answerer.Seen()[0]).find("Сохранить изменения JSON файла ?"_w),
                  std::string::npos);
        EXPECT_EQ(Text(answerer.Seen()[0].caption), file);
        EXPECT_EQ(editor->result(), QDialog::Accepted) << yes;
        EXPECT_EQ(Read(), yes ? std::string(kBlocksJson) : std::string("{}")) << yes;
        // Restores the file for the next pass.
        Write(kBlocksJson);
    }
}

TEST_F(EditorWindow, SaveKeepsTextChangedAndCancelKeepsTheSavedFile) {
    Write("{\r\n}\r\n");
    {
        auto editor = Open();
        // With the text argument Tab inserts a tab character instead of moving focus.
        Key(editor->SynEdit1, Qt::Key_Tab, QStringLiteral("\t"));  // tabs go into the text
        EXPECT_EQ(editor->EditorText(), "\t{\r\n}");
        editor->mSaveClick();
        EXPECT_EQ(Read(), "\t{\r\n}\r\n");
        // A save leaves TextChanged set, so OK still asks, and "Да" writes the text again over the
        // "{}" written behind its back.
        EXPECT_TRUE(editor->TextChanged);
        Write("{}");
        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
        editor->ButtonOKClick();
        EXPECT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(Read(), "\t{\r\n}\r\n");
    }
    {
        auto editor = Open();
        // This window opens on the tab-prefixed file, so Delete removes the tab and the save
        // writes "{\r\n}\r\n".
        Key(editor->SynEdit1, Qt::Key_Delete);
        editor->mSaveClick();
        ModalAnswerer answerer;
        editor->ButtonCancel->click();
        EXPECT_TRUE(answerer.Seen().empty());
        // Cancel after a save rejects without asking and leaves the saved file as it is.
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        EXPECT_EQ(Read(), "{\r\n}\r\n");
    }
}

TEST_F(EditorWindow, FailedSaveReportsAndKeepsTheOldFile) {
    Write("{\"a\": 1}");
    auto editor = Open();
    // The append changes the text; the End key that follows is a key press, which is what makes OK
    // ask.
    editor->SynEdit1->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 1UL, " ");
    Key(editor->SynEdit1, Qt::Key_End);
    // From here the save's write fails and the old file must survive.
    fs1251::SetWriteFaultAfter(0);
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    editor->mSaveClick();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(Text(answerer.Seen()[0].caption), "Ошибка"_w);
    EXPECT_EQ(Read(), "{\"a\": 1}");

    // "OK" with "yes" and a failing write keeps the window open, with the text.
    ModalAnswerer second;
    // The first answer says "Да" to saving; the second closes the error message.
    second.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)))
        .Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    editor->ButtonOKClick();
    // Both the question and the error message appeared, and the failed write kept the window open.
    EXPECT_EQ(second.Seen().size(), 2u);
    EXPECT_TRUE(editor->isVisible());
    // The fault is turned off before the file is read, so the read itself cannot fail.
    fs1251::SetWriteFaultAfter(-1);
    EXPECT_EQ(Read(), "{\"a\": 1}");
}

TEST_F(EditorWindow, SaveAsMovesTheWindowToTheNewFile) {
    Write("{\"a\": 1}\n");
    auto editor = Open();
    const std::string other = folder + "/copy.json";
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SaveDialog1"));
        // The Qt dialog is used instead of the native one, so the test can reach its name field
        // and accept it.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8("Файлы JSON (*.json)")});
        EXPECT_EQ(dialog->selectedFiles().value(0), QString::fromStdString(file));  // preset to FilePath
        // Type the new name without its extension, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typing "copy" must give "copy.json": the window adds the extension from the filter.
        name->setText(QStringLiteral("copy"));
        static_cast<QDialog*>(dialog)->accept();
    });
    editor->mSaveAsClick();
    EXPECT_EQ(editor->FilePath, other);
    EXPECT_EQ(TempDir::ReadFile(other), "{\"a\": 1}\n");
    EXPECT_EQ(editor->windowTitle(), QString());
    // Delete removes the "{" at the caret. The next save writes the new file and leaves the old
    // one as it was.
    Key(editor->SynEdit1, Qt::Key_Delete);
    editor->mSaveClick();  // goes on working on the new path
    EXPECT_EQ(TempDir::ReadFile(other), "\"a\": 1}\n");
    EXPECT_EQ(Read(), "{\"a\": 1}\n");
}

TEST_F(EditorWindow, OpenLoadsTheChosenFile) {
    Write("{}");
    const std::string other = folder + "/other.json";
    TempDir::WriteFile(other,
                       "{\"buildings\": [ { \"devices\": [ { \"type\": \"RUML\", \"addr\": 7 } ] } ]}");
    auto editor = Open();
    // The key sets TextChanged, so opening another file first asks about saving.
    Key(editor->SynEdit1, Qt::Key_Right);
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("other.json"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The key set TextChanged: the window asks before the chosen file replaces the text.
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Нет"_w)));
    editor->mOpenClick();
    EXPECT_EQ(answerer.Seen().size(), 2u);
    // "Нет" wrote nothing to the old file.
    EXPECT_EQ(Read(), "{}");
    EXPECT_EQ(editor->FilePath, other);
    EXPECT_EQ(editor->EditorText(), TempDir::ReadFile(other));
    // The new file's text counts as unchanged, and its block list is read from it.
    EXPECT_FALSE(editor->TextChanged);
    ASSERT_EQ(editor->ListBoxDevices->count(), 1);
    EXPECT_EQ(editor->ListBoxDevices->item(0)->text(), QString::fromUtf8("РУМЛ 7"));
}

// SetUp only creates the folder, so mqtt.json does not exist here.
TEST_F(EditorWindow, MissingFileIsReported) {
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    auto editor = Open();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_NE(MessageOf(answerer.Seen()[0]).find(std::string("Нет файла: "_w) + file + "|"),
              std::string::npos);
    EXPECT_EQ(editor->EditorText(), "");
}

TEST_F(EditorWindow, PagesFilledAndLayoutStored) {
    Write(kBlocksJson);
    // A stored width for the blocks panel must be used on opening and written back unchanged on
    // closing.
    IniFile->WriteInteger("FormJsonEditor", "PanelDevices", 230);
    auto editor = Open();
    EXPECT_EQ(editor->objectName(), QStringLiteral("FormJsonEditor"));
    EXPECT_EQ(editor->PageControl1->count(), 5);
    EXPECT_EQ(editor->PageControl1->currentIndex(), 0);
    // Only the JSON page's tab is visible; the other four tabs are hidden.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(editor->PageControl1->isTabVisible(i)) << i;
    EXPECT_EQ(editor->SynEdit1->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(editor->SynEdit1->font().pointSizeF(), 12.0);
    for (int width : {776, 1001}) {
        editor->resize(width, 467);
        QApplication::processEvents();
        const int half = editor->Panel2->width() / 2;
        // At both widths OK ends 16 pixels left of Panel2's centre and Cancel starts 16 pixels
        // right of it.
        EXPECT_EQ(editor->ButtonOK->x(), half - editor->ButtonOK->width() - 16) << width;
        EXPECT_EQ(editor->ButtonCancel->x(), half + 16) << width;
    }

    EXPECT_EQ(Text(editor->EditIP->text()), "10.1.2.3");
    EXPECT_EQ(Text(editor->EditPort->text()), "8883");
    EXPECT_EQ(editor->ComboBoxQoS->currentIndex(), 0);
    EXPECT_FALSE(editor->CheckBoxRetain->isChecked());
    // The file does not set buffering, yet the box is ticked.
    EXPECT_TRUE(editor->CheckBoxBuffering->isChecked());
    // The HTTP password splits at its first colon only, so "pa:ss" keeps its own colon.
    EXPECT_EQ(Text(editor->EditLoginHttp->text()), "admin");
    EXPECT_EQ(Text(editor->EditPasswordHttp->text()), "pa:ss");
    EXPECT_EQ(Text(editor->EditBuildingId->text()), "b-17");
    EXPECT_EQ(Text(editor->EditBuildingPort->text()), "4001");

    // "XYZ", the bare string and the lowercase "sys" give no entry, and both "SYS" entries show
    // the same name.
    const char* names[] = {"ЗОРЕН-RF", "ВЕЛТ-С 3", "РУМЛ 5", "ЗОРЕН-RF"};
    ASSERT_EQ(editor->ListBoxDevices->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor->ListBoxDevices->item(i)->text(), QString::fromUtf8(names[i])) << i;

    editor->mCloseClick();
    EXPECT_EQ(IniFile->ReadInteger("FormJsonEditor", "Page", -1), 0);
    // The stored 230 comes back, and the object panel's width is written as 185.
    EXPECT_EQ(IniFile->ReadInteger("FormJsonEditor", "PanelDevices", -1), 230);
    EXPECT_EQ(IniFile->ReadInteger("FormJsonEditor", "PanelMqttObj", -1), 185);
}

// Every caption of the window, byte for byte: blanks, look-alike letters and all.
TEST_F(EditorWindow, CaptionsAsDesigned) {
    Write(kBlocksJson);
    auto editor = Open();
    // The caption of a form row is the label whose buddy is the field.
    auto labelOf = [&](QWidget* field) {
        for (QLabel* label : editor->findChildren<QLabel*>())
            if (label->buddy() == field) return label->text();
        return QStringLiteral("(no label)");
    };
    auto labelIn = [](QWidget* panel) {
        QLabel* label = panel->findChild<QLabel*>();
        return label ? label->text() : QStringLiteral("(no label)");
    };
    // A missing button gives a marker text instead of an index past the list's end.
    auto item = [](TRadioGroup* group, int i) {
        const auto buttons = group->Buttons()->buttons();
        return i < buttons.size() ? buttons[i]->text() : QStringLiteral("(no item)");
    };
    // The building type field's parent must be the "Подключение" group box.
    auto* connection = editor->EditBuildingType->parentWidget();
    const struct {
        const char* what;
        QString shown;
        const char* expected;  // UTF-8 of the 1251 text
    } cases[] = {
        {"window title", editor->windowTitle(), ""},
        {"page 0", editor->PageControl1->tabText(0), " JSON "},
        {"page 1", editor->PageControl1->tabText(1), " Сервер MQTT "},
        {"page 2", editor->PageControl1->tabText(2), " Здание "},
        {"page 3", editor->PageControl1->tabText(3), " Устройства "},
        {"page 4", editor->PageControl1->tabText(4), " HTTP "},
        {"menu", editor->mFile->title(), "Файл"},
        {"open", editor->mOpen->text(), "Открыть ..."},
        {"save", editor->mSave->text(), "Сохранить"},
        {"save as", editor->mSaveAs->text(), "Сохранить как ..."},
        {"exit", editor->mClose->text(), "Выход"},
        {"ok", editor->ButtonOK->text(), "OK"},
        {"cancel", editor->ButtonCancel->text(), "Отмена"},
        {"ip", labelOf(editor->EditIP), "IP адрес"},
        {"port", labelOf(editor->EditPort), "Порт"},
        {"login", labelOf(editor->EditLogin), "Логин"},
        {"password", labelOf(editor->EditPassword), "Пароль"},
        {"qos", labelOf(editor->ComboBoxQoS), "QoS"},
        {"retain", editor->CheckBoxRetain->text(), "Сохранять значения на сервере"},
        {"timestamp", editor->CheckBoxAddTimestamp->text(), "Добавлять время"},
        {"buffering", editor->CheckBoxBuffering->text(), "Буферизировать при отсутствии связи"},
        {"will topic", labelOf(editor->EditWillTopic), "will топик"},
        {"will message", labelOf(editor->EditWillMessage), "will значение"},
        {"building id", labelOf(editor->EditBuildingId), "Идентификатор"},
        {"connection", qobject_cast<QGroupBox*>(connection) ? qobject_cast<QGroupBox*>(connection)->title()
                                                            : QStringLiteral("(no group)"),
         "Подключение"},
        {"building type", labelOf(editor->EditBuildingType), "Тип"},
        {"building ip", labelOf(editor->EditBuildingIp), "IP"},
        {"building port", labelOf(editor->EditBuildingPort), "Порт"},
        {"building serial", labelOf(editor->EditBuildingSerial), "Serial"},
        {"http login", labelOf(editor->EditLoginHttp), "Логин"},
        {"http password", labelOf(editor->EditPasswordHttp), "Пароль"},
        {"blocks", labelIn(editor->PanelDevices), "Блоки системы \nдиспетчеризации"},
        {"objects", labelIn(editor->PanelMqttObj), "Объекты MQTT"},
        {"controller", labelIn(editor->PanelZoren), "Параметры контроллера MQTT"},
        {"CNN", editor->CheckBoxMqtCNN->text(), "Текущий способ подключения к серверу"},
        {"PVD", editor->CheckBoxMqtPVD->text(), "Провайдер подключения"},
        {"LVL", editor->CheckBoxMqtLVL->text(), "Уровень сигнала (для GSM GPRS) в %"},
        {"BTR", editor->CheckBoxMqtBTR->text(), "Уровень заряда АКБ в %"},
        {"ALR", editor->CheckBoxMqtALR->text(), "Сигнализация о неисправности"},
        {"loop", editor->RadioGroupShVeltSh->title(), "Шлейф"},
        {"loop 1", item(editor->RadioGroupShVeltSh, 0), "1"},
        {"loop 8", item(editor->RadioGroupShVeltSh, 7), "8"},
        {"setting", editor->RadioGroupShVeltShType->title(), "Настройка шлейфа"},
        {"setting 0", item(editor->RadioGroupShVeltShType, 0), "Не используется (всегда норма)"},
        {"setting 1", item(editor->RadioGroupShVeltShType, 1), "Активный пожарный (дымовой)"},
        {"setting 2", item(editor->RadioGroupShVeltShType, 2), "Пассивный пожарный"},
        {"setting 3", item(editor->RadioGroupShVeltShType, 3), "Нормально разомкнутый"},
        {"setting 4", item(editor->RadioGroupShVeltShType, 4), "Нормально замкнутый "},
        {"block add", editor->pmDevAdd->text(), "Добавить ..."},
        {"block delete", editor->pmDevDel->text(), "Удалить"},
        {"object add", editor->pmTopicAdd->text(), "Добавить ..."},
        {"object delete", editor->pmTopicDel->text(), "Удалить"},
        {"object change", editor->pmTopicEdit->text(), "Изменить ..."},
    };
    // Each expected text is converted to 1251 and compared byte for byte with the shown caption.
    for (const auto& c : cases) EXPECT_EQ(Text(c.shown), W(c.expected)) << c.what;
    EXPECT_EQ(editor->RadioGroupShVeltSh->Count(), 8);
    EXPECT_EQ(editor->RadioGroupShVeltShType->Count(), 5);
    const QList<QAction*> objectItems = editor->PopupMenuTopics->actions();
    ASSERT_EQ(objectItems.size(), 4);
    // Of the four actions of the objects menu, the third is a separator.
    EXPECT_TRUE(objectItems[2]->isSeparator());
}

TEST_F(EditorWindow, SharedFixtureShowsItsBlocksInArrayOrder) {
    // The shared test data file must open without a message and list its blocks in array order.
    Write(TempDir::ReadFile(ZOREN_TEST_DATA "/mqtt.json"));
    ModalAnswerer answerer;
    auto editor = Open();
    EXPECT_TRUE(answerer.Seen().empty());
    const char* names[] = {"ЗОРЕН-RF", "ВЕЛТ-С 1", "ВЕЛТ-С 2", "РУМЛ 3"};
    ASSERT_EQ(editor->ListBoxDevices->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor->ListBoxDevices->item(i)->text(), QString::fromUtf8(names[i])) << i;
}

// Each test here starts with kBlocksJson open in a shown window.
class BlocksPage : public EditorWindow {
protected:
    void SetUp() override {
        EditorWindow::SetUp();
        Write(kBlocksJson);
        editor = Open();
    }
    void SelectBlock(int i) { editor->ListBoxDevices->setCurrentRow(i); }
    // Finds an object by its exact display name, and asserts that exactly one matches.
    void SelectObject(const char* displayName) {
        auto found = editor->ListBoxMqttObj->findItems(QString::fromUtf8(displayName), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << displayName;
        editor->ListBoxMqttObj->setCurrentItem(found[0]);
    }
    // Uses the panel's own hidden flag, not isVisible, because the blocks page is not the current
    // tab and isVisible would be false for every panel on it.
    bool Shown(QWidget* panel) const { return !panel->isHidden(); }
    std::unique_ptr<TFormJsonEditor> editor;
};

TEST_F(BlocksPage, ControllerObjectShowsItsValuesAndTheBoxesEditThem) {
    SelectBlock(0);
    EXPECT_EQ(Text(editor->LabelInternalParams->text()), W("Параметры блока ЗОРЕН-RF"));
    // The controller block lists six internal parameters and two objects, MQT/1 and ALR/1.
    EXPECT_EQ(editor->ListBoxInternalParams->count(), 6);
    ASSERT_EQ(editor->ListBoxMqttObj->count(), 2);
    SelectObject("Контроллер MQTT 1");
    EXPECT_TRUE(Shown(editor->PanelZoren));
    EXPECT_FALSE(Shown(editor->PanelVelt));
    EXPECT_FALSE(Shown(editor->PanelUU));
    QCheckBox* boxes[] = {editor->CheckBoxMqtCNN, editor->CheckBoxMqtPVD, editor->CheckBoxMqtLVL,
                          editor->CheckBoxMqtBTR, editor->CheckBoxMqtALR};
    // CNN and BTR are the topics present in MQT/1. Each box's tag, 1 to 5, is the r that ticking
    // it gives: LVL is tag 3 and gets r 3 below, CNN is tag 1 and gets r 1.
    const bool ticked[] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes[i]->isChecked(), ticked[i]) << i;
        EXPECT_EQ(boxes[i]->property("tag").toInt(), i + 1) << i;
    }
    MQT_OBJ* object = editor->SelectedObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->topics.Count(), 2);  // showing the boxes changed nothing

    // Ticking a box appends its topic after the existing ones, with w -1.
    editor->CheckBoxMqtLVL->click();
    ASSERT_EQ(object->topics.Count(), 3);
    EXPECT_EQ(object->topics.Get(2)->name, "LVL");
    EXPECT_EQ(object->topics.Get(2)->r, 3);
    EXPECT_EQ(object->topics.Get(2)->w, -1);
    // Clearing a box removes its topic, and ticking it again appends a new entry at the end.
    editor->CheckBoxMqtCNN->click();  // clear: the first entry goes
    EXPECT_FALSE(object->topics.Contains("CNN"));
    editor->CheckBoxMqtCNN->click();  // tick again: a fresh entry at the end
    EXPECT_EQ(object->topics.Get(object->topics.Count() - 1)->name, "CNN");
    EXPECT_EQ(object->topics.Get(object->topics.Count() - 1)->r, 1);

    // An alarm object on the controller block shows neither panel.
    SelectObject("Охранный датчик 1");  // ALR/1 on the controller block
    EXPECT_FALSE(Shown(editor->PanelZoren));
    EXPECT_FALSE(Shown(editor->PanelVelt));
}

TEST_F(BlocksPage, LoopObjectsShowTheirLoopAndItsSharedSetting) {
    SelectBlock(1);
    auto* velt = static_cast<DEVICE_VELT*>(editor->SelectedBlock());
    ASSERT_NE(velt, nullptr);
    // For a loop object the loop shown is its STT r less one. FAL/2 has r 3, so loop index 2,
    // whose setting comes from loopType[2], the "type3" of the file. An r outside 1 to 8, or no
    // STT, selects no loop and no setting. FAL/3 has TMP and shows no loop panel.
    struct Case {
        const char* object;
        bool panel;
        int loop;
        int setting;
    } cases[] = {
        {"Пожарный извещатель 2", true, 2, 4},  // a stored 7 shows the last item
        {"Пожарный извещатель температурный 3", false, -1, -1},
        {"Охранный датчик 1", true, -1, -1},        // STT r 9
        {"Датчик загазованности 1", true, -1, -1},  // STT r 0
        {"Электрооборудование 1", true, 2, 4},
        {"Датчик затопления 1", true, -1, -1},  // no STT
    };
    for (const auto& c : cases) {
        SelectObject(c.object);
        EXPECT_EQ(Shown(editor->PanelVelt), c.panel) << c.object;
        EXPECT_FALSE(Shown(editor->PanelZoren)) << c.object;
        if (!c.panel) continue;
        EXPECT_EQ(editor->RadioGroupShVeltSh->ItemIndex(), c.loop) << c.object;
        EXPECT_EQ(editor->RadioGroupShVeltShType->ItemIndex(), c.setting) << c.object;
    }

    // Binding ALR/1 to loop 5, whose setting is -1.
    SelectObject("Охранный датчик 1");
    // The fifth button sets STT r to 5. The setting of loop 5 is -1 from "type5", so no setting is
    // selected.
    editor->RadioGroupShVeltSh->Buttons()->button(4)->click();
    EXPECT_EQ(editor->SelectedObject()->topics.Find("STT")->r, 5);
    EXPECT_EQ(editor->RadioGroupShVeltShType->ItemIndex(), -1);

    // The setting belongs to the loop: changing it through FAL/2 shows on SCM/1.
    SelectObject("Пожарный извещатель 2");
    // The setting is stored per loop, in loopType[2], so SCM/1, also on r 3, shows the new value.
    editor->RadioGroupShVeltShType->Buttons()->button(1)->click();
    EXPECT_EQ(velt->loopType[2], 1);
    SelectObject("Электрооборудование 1");
    EXPECT_EQ(editor->RadioGroupShVeltShType->ItemIndex(), 1);

    // A setting for an object without STT changes nothing.
    SelectObject("Датчик затопления 1");
    // Every loop setting is saved, so the click can be shown to change none of them.
    std::int8_t before[8];
    for (int i = 0; i < 8; ++i) before[i] = velt->loopType[i];
    editor->RadioGroupShVeltShType->Buttons()->button(3)->click();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(velt->loopType[i], before[i]) << i;
    EXPECT_FALSE(editor->SelectedObject()->topics.Contains("STT"));

    // Another block empties the objects list and hides the panels.
    SelectBlock(2);
    EXPECT_EQ(editor->ListBoxMqttObj->count(), 0);
    EXPECT_FALSE(Shown(editor->PanelVelt));
    EXPECT_EQ(editor->SelectedObject(), nullptr);
}

TEST_F(BlocksPage, AddBlockDialogAddsNothing) {
    for (const char* button : {"OK", "Отмена"}) {
        ModalAnswerer answerer;
        // -2 is no item index, so the check below fails if the modal was not a TFormAddDev.
        int selected = -2;
        answerer.Then([&, button](QWidget* modal) {
            auto* dialog = qobject_cast<TFormAddDev*>(modal);
            if (dialog) selected = dialog->RadioGroupType->ItemIndex();
            // While the dialog is up, the global FormAddDev points at it; afterwards it is null
            // again.
            EXPECT_EQ(FormAddDev, dialog);
            ModalAnswerer::ClickButton(QString::fromUtf8(button))(modal);
        });
        editor->pmDevAdd->trigger();
        EXPECT_EQ(selected, 2) << button;
        EXPECT_EQ(FormAddDev, nullptr);
        // Neither OK nor Cancel adds a block.
        EXPECT_EQ(editor->Blocks.Count(), 4) << button;
        EXPECT_EQ(editor->ListBoxDevices->count(), 4) << button;
    }
}

TEST_F(EditorWindow, EditConfigurationOpensTheControllersFileOrReportsItMissing) {
    {
        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
        // Without mqtt.json EditConfiguration only reports the missing file, with an error
        // caption.
        EditConfiguration(nullptr, controller);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_NE(MessageOf(answerer.Seen()[0]).find(std::string("Нет файла: "_w) + file + "|"),
                  std::string::npos);
        EXPECT_EQ(Text(answerer.Seen()[0].caption), "Ошибка"_w);
    }
    Write("{}");
    ModalAnswerer answerer;
    std::string path;
    answerer.Then([&](QWidget* modal) {
        auto* editor = qobject_cast<TFormJsonEditor*>(modal);
        // The editor runs as a modal, and the global FormJsonEditor points at it while it is open.
        EXPECT_EQ(FormJsonEditor, editor);
        if (editor) path = editor->FilePath;
        modal->close();
    });
    EditConfiguration(nullptr, controller);
    EXPECT_EQ(path, file);
    // After the window closes the global is null again.
    EXPECT_EQ(FormJsonEditor, nullptr);
}

// Not a check: with ZOREN_EDITOR_SHOT set, saves a picture of the editor over
// a realistic document, to look at the highlighting.
TEST_F(EditorWindow, Screenshot) {
    const char* shot = std::getenv("ZOREN_EDITOR_SHOT");
    // Without the variable the test is skipped, so a normal run saves no picture.
    if (!shot) GTEST_SKIP() << "ZOREN_EDITOR_SHOT not set";
    Write(R"({
  "mqtt": {
    "host": "192.168.1.10",
    "port": 1883,
    "username": "zoren",
    "password": "secret",
    "qos": 1,
    "retain": true,
    "willTopic": "/obj/12/MQT/CNN",
    "willMessage": "0",
    "addTimestamp": true,
    "buffering": true
  },
  "http": { "password": "admin:admin" },
  "staticTopics": { "password": "x", "/obj/12/INF/MDL": "ZOREN-RF" },
  "buildings": [
    {
      "id": "12",
      "name": "Котельная №2",
      "connection": { "type": "ravikgw", "ip": "127.0.0.1", "port": 4000, "serial": "/dev/ttyS1" },
      "devices": [
        { "type": "SYS", "topics": { "MQT": { "CNN": { "r": 1, "w": -1 }, "BTR": { "r": 4, "w": -1 } } } },
        { "type": "VELT", "addr": 3, "params": { "type1": 1, "type3": 2 },
          "topics": { "FAL/1": { "STT": { "r": 1, "w": -1 } }, "ALR/2": { "STT": { "r": 3, "w": -1 } } } },
        { "type": "RUML", "addr": 5, "params": { "alarm1.1": "1,15,3,0,Дверь" } }
      ]
    }
  ]
}
)");
    ModalAnswerer answerer;
    // Any message shown on opening is closed, so the picture is still taken.
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Закрыть"_w)));
    auto editor = Open();
    editor->resize(900, 760);
    // Events are processed so the resized window is laid out before the grab.
    QApplication::processEvents();
    // The picture is saved to the path given in the variable, and the test fails if it cannot be
    // written.
    ASSERT_TRUE(editor->grab().save(QString::fromUtf8(shot)));
}

}  // namespace
