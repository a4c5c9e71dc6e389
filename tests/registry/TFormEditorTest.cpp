// The controller editor dialog, alone and through the main window's
// "Добавить ..." and "Изменить ..." commands.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "dialogs/WindowText.h"
#include "registry/TFormEditor.h"
#include "support/MainWindowRun.h"
#include "support/ModalAnswerer.h"

namespace {

// The tests compare 1251 bytes throughout, so widget text goes through these two conversions in
// each direction.
std::string Bytes(const QString& s) { return FromQString(s); }
QString Text(std::string_view bytes1251) { return ToQString(bytes1251); }

using ControllerEditor = MainWindowRun;

// Only the first controller has a Path, Comment and credentials. Its Login and Password are stored
// encoded and load as "user" and "pass". The second has no Path, so its editor starts with an
// empty path line.
const std::string kTwoControllers = Utf8ToCp1251(
    "[OBJECT0]\nName=Дом 1\nIp=10.0.0.1\nPath=/old/Дом 1\nComment=к1\nMqttId=7\nMqttIndex=2\n"
    "Login=dXNlcg==\nPassword=cGFzcw==\n"
    "[OBJECT1]\nName=Дом 2\nIp=10.0.0.2\nMqttId=8\nMqttIndex=3\n");

// Returning by value gives a snapshot that later edits to the listed record cannot change.
ZOREN_OBJECT Copy(const ZOREN_OBJECT& o) { return o; }

// Escape used to cancel the dialog, throwing a new controller away; it must press nothing.
void EscapeThenClose(QWidget* modal) {
    // The key goes to the focused field, where a real key press would arrive, or to the dialog
    // when no field has focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(modal->focusWidget() ? modal->focusWidget() : modal, &escape);
    EXPECT_TRUE(modal->isVisible()) << "Escape closed the editor";
    // Closing afterwards ends the modal run, so the command that opened the dialog can return.
    modal->close();
}

// All eight fields the editor can change are compared.
bool Same(const ZOREN_OBJECT& a, const ZOREN_OBJECT& b) {
    return a.Name == b.Name && a.Ip == b.Ip && a.Path == b.Path && a.Login == b.Login &&
           a.Password == b.Password && a.Comment == b.Comment && a.MqttId == b.MqttId &&
           a.MqttIndex == b.MqttIndex;
}

TEST_F(ControllerEditor, AddCreatesTheFolderAndSelectsTheNewLastRow) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    ModalAnswerer answerer;
    std::string preview, caption;
    bool okAtFirst = true;
    // The answer runs while the dialog is open. Whatever it reads is kept in locals and checked
    // after mAddClick returns.
    answerer.Then([&](QWidget* modal) {
        auto* editor = static_cast<TFormEditor*>(modal);
        caption = Bytes(editor->windowTitle());
        // OK is read before anything is typed, so a new controller starts with OK disabled.
        okAtFirst = editor->ButtonOK->isEnabled();
        // The name contains '.', ':' and '/'. According to the expected folder below, '.' and ':'
        // each become a blank and '/' becomes '_'.
        editor->EditName->setText(Text("Дом 1. Секция: А/Б"_w));
        editor->EditIP->setText("192.168.1.5");
        editor->EditMqttId->setText("41");
        // The path line is read after typing and before OK, so it must already follow the new
        // name.
        preview = Bytes(editor->LabelPath->text());
        editor->ButtonOK->click();
    });
    w.mAddClick();
    EXPECT_EQ(caption, "ЗОРЕН-RF"_w);
    EXPECT_FALSE(okAtFirst) << "a nameless controller could be confirmed";
    // "Дом 1. Секция: А/Б" gives the folder "Дом 1  Секция  А_Б", with two blanks where the dot
    // and the colon were.
    const std::string folder = DataFolder + "Objects/" + std::string("Дом 1  Секция  А_Б"_w);
    EXPECT_EQ(preview, folder);
    ASSERT_EQ(ObjectList.Count(), 3);
    const ZOREN_OBJECT* added = ObjectList.Get(2);
    EXPECT_EQ(added->Name, "Дом 1. Секция: А/Б"_w);
    EXPECT_EQ(added->Path, folder);
    EXPECT_EQ(added->MqttId, 41);
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 3);
    // The new controller is the last row, index 2, and it is the one selected.
    EXPECT_EQ(w.SelectedRow(), 2);
    // Column 2 of the list shows the name.
    EXPECT_EQ(Bytes(w.ListView1->topLevelItem(2)->text(2)), added->Name);
    // The folder name on disk is UTF-8, as Linux wants it.
    EXPECT_TRUE(std::filesystem::is_directory(Home().Path() + "/ZorEN_MQTT/Objects/Дом 1  Секция  А_Б"));
    // FormEditor is back to null once the dialog has finished.
    EXPECT_EQ(FormEditor, nullptr);
}

TEST_F(ControllerEditor, AddThenCancelLeavesTheRegister) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    // These are three ways to leave the dialog without OK.
    struct Case {
        const char* name;
        ModalAnswerer::Action action;
    } cases[] = {{"Отмена", ModalAnswerer::ClickButton(Text("Отмена"_w))},
                 {"close box", ModalAnswerer::Close()},
                 {"Escape presses nothing, then close box", EscapeThenClose}};
    for (const Case& c : cases) {
        ModalAnswerer answerer;
        // Each case's action is captured by value, so the answer keeps the right action after the
        // loop moves on.
        answerer.Then([&, action = c.action](QWidget* modal) {
            // A name is typed, which would enable OK, so leaving the dialog is the only reason
            // nothing is added.
            static_cast<TFormEditor*>(modal)->EditName->setText("New");
            action(modal);
        });
        w.mAddClick();
        // Counts are checked after every case, so repeated cancels must not pile up rows either.
        EXPECT_EQ(ObjectList.Count(), 2) << c.name;
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 2) << c.name;
    }
}

TEST_F(ControllerEditor, EditWithoutOkLeavesTheRecord) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    const ZOREN_OBJECT before = Copy(*ObjectList.Get(0));
    // This confirms the encoded login loaded as plain text before the comparison relies on it.
    ASSERT_EQ(before.Login, "user");
    struct Case {
        const char* name;
        ModalAnswerer::Action action;
    } cases[] = {{"Отмена", ModalAnswerer::ClickButton(Text("Отмена"_w))},
                 {"close box", ModalAnswerer::Close()},
                 {"Escape presses nothing, then close box", EscapeThenClose},
                 {"Enter presses nothing, then close box", [](QWidget* modal) {
                      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                      QApplication::sendEvent(modal->focusWidget() ? modal->focusWidget() : modal, &enter);
                      EXPECT_TRUE(modal->isVisible()) << "Enter closed the editor";
                      modal->close();
                  }}};
    for (const Case& c : cases) {
        // The row is selected again each time, so every case edits the same record.
        w.SelectRow(0);
        ModalAnswerer answerer;
        answerer.Then([&, action = c.action](QWidget* modal) {
            auto* editor = static_cast<TFormEditor*>(modal);
            // All seven fields are changed, the number fields included, so any one of them leaking
            // into the record fails Same.
            for (QLineEdit* e : {editor->EditName, editor->EditIP, editor->EditMqttId, editor->EditMqttIndex,
                                 editor->EditLogin, editor->EditPassword, editor->EditComment})
                e->setText("changed");
            action(modal);
        });
        w.mEditClick();
        EXPECT_TRUE(Same(*ObjectList.Get(0), before)) << c.name;
    }
}

TEST_F(ControllerEditor, EditWithOkWritesAllFieldsAndKeepsTheRowSelected) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    // Row 1 is "Дом 2", which has no stored Path.
    w.SelectRow(1);
    ModalAnswerer answerer;
    std::string shownPath;
    answerer.Then([&](QWidget* modal) {
        auto* editor = static_cast<TFormEditor*>(modal);
        shownPath = Bytes(editor->LabelPath->text());
        editor->EditComment->setText(Text("Подвал"_w));
        editor->ButtonOK->click();
    });
    w.mEditClick();
    // The line shows the stored Path, which is empty here, and OK then sets Path from the name.
    EXPECT_EQ(shownPath, "");  // its stored Path until the name is edited
    const ZOREN_OBJECT* o = ObjectList.Get(1);
    EXPECT_EQ(o->Name, "Дом 2"_w);
    EXPECT_EQ(o->Comment, "Подвал"_w);
    EXPECT_EQ(o->Path, DataFolder + "Objects/" + std::string("Дом 2"_w));
    EXPECT_EQ(w.SelectedRow(), 1);
    // Column 6 of the list shows the comment.
    EXPECT_EQ(Bytes(w.ListView1->topLevelItem(1)->text(6)), "Подвал"_w);
}

// A rename pointed the controller at a new empty folder: its mqtt.json and whole history
// stayed behind unseen ("Нет файла", "Версий нет").
TEST_F(ControllerEditor, RenameTakesTheFolderAlongUnlessTheNewOneExists) {
    const std::string objects = Home().Path() + "/ZorEN_MQTT/Objects/";
    for (bool newExists : {false, true}) {
        // Objects is emptied each round, so the second round starts without the first round's
        // moved folder.
        std::filesystem::remove_all(objects);
        WriteIni(kTwoControllers);
        TFormZorenMain& w = Start();
        const std::string oldFolder = objects + "Дом 2", newFolder = objects + "Дом 2а";
        std::filesystem::create_directories(oldFolder + "/history");
        TempDir::WriteFile(oldFolder + "/mqtt.json", "{}");
        TempDir::WriteFile(oldFolder + "/history/20240101-000000-000-0-read.json", "{}");
        if (newExists) std::filesystem::create_directories(newFolder);
        // Path is set by hand so the record points at the old folder just made on disk.
        ObjectList.Get(1)->Path = DataFolder + "Objects/" + std::string("Дом 2"_w);
        w.SelectRow(1);
        ModalAnswerer answerer;
        std::string stateLine;
        bool okEnabled = false;
        answerer.Then([&](QWidget* modal) {
            auto* editor = static_cast<TFormEditor*>(modal);
            editor->EditName->setText(Text("Дом 2а"_w));
            // The state line counts only while it is visible, so a hidden line with stale text
            // reads as empty.
            stateLine = editor->LabelNameState->isVisibleTo(editor) ? Bytes(editor->LabelNameState->text()) : "";
            okEnabled = editor->ButtonOK->isEnabled();
            editor->ButtonOK->click();
        });
        w.mEditClick();
        // OK stays enabled even when the new folder exists: the rename goes ahead and only the
        // move is skipped.
        EXPECT_TRUE(okEnabled) << newExists;
        EXPECT_EQ(ObjectList.Get(1)->Path, DataFolder + "Objects/" + std::string("Дом 2а"_w));
        EXPECT_TRUE(std::filesystem::is_directory(newFolder));
        // When the new folder exists, the old one keeps mqtt.json and the new one stays empty.
        // Otherwise, the whole old folder, history included, moves.
        if (newExists) {
            EXPECT_EQ(Cp1251ToUtf8(stateLine), "Такой каталог уже есть, прежний останется");
            EXPECT_FALSE(std::filesystem::exists(newFolder + "/mqtt.json"));
            EXPECT_EQ(TempDir::ReadFile(oldFolder + "/mqtt.json"), "{}");
        } else {
            EXPECT_EQ(stateLine, "");
            EXPECT_FALSE(std::filesystem::exists(oldFolder));
            EXPECT_EQ(TempDir::ReadFile(newFolder + "/mqtt.json"), "{}");
            EXPECT_TRUE(std::filesystem::exists(newFolder + "/history/20240101-000000-000-0-read.json"));
        }
        // Stopping ends this run, so the next round's Start loads the settings file afresh.
        Stop();
    }
}

TEST_F(ControllerEditor, SetObjectFillsTheFields) {
    WriteIni(kTwoControllers);
    Start();
    // The editor is built directly and never shown modally, so SetObject and the field checks run
    // synchronously.
    TFormEditor editor(&Window());
    editor.SetObject(ObjectList.Get(0));
    std::vector<std::string> fields;
    for (QLineEdit* e : {editor.EditName, editor.EditIP, editor.EditMqttId, editor.EditMqttIndex,
                         editor.EditLogin, editor.EditPassword, editor.EditComment})
        fields.push_back(Bytes(e->text()));
    std::vector<std::string> expected{Utf8ToCp1251("Дом 1"), "10.0.0.1", "7", "2", "user", "pass",
                                      Utf8ToCp1251("к1")};
    EXPECT_EQ(fields, expected);
    // The stored Path is shown as it is, not rebuilt from the name.
    EXPECT_EQ(Bytes(editor.LabelPath->text()), "/old/Дом 1"_w);
    EXPECT_TRUE(editor.ButtonOK->isEnabled());
}

TEST_F(ControllerEditor, NameRules) {
    WriteIni(kTwoControllers);
    Start();
    TFormEditor editor(&Window());
    editor.SetObject(ObjectList.Get(1));  // "Дом 2"
    struct Case {
        std::string_view typed;
        bool ok;
    } cases[] = {{"   ", false},    {"ДОМ 1"_w, false}, {"  дом 1 "_w, false}, {"Дом 2"_w, true},
                 {"дом 2"_w, true}, {"Дом 3"_w, true},  {"", false},           {" x", true}};
    for (const Case& c : cases) {
        editor.EditName->setText(Text(c.typed));
        EXPECT_EQ(editor.ButtonOK->isEnabled(), c.ok) << "name «" << Cp1251ToUtf8(c.typed) << "»";
        // The path line follows FolderName for every text typed, even refused ones.
        EXPECT_EQ(Bytes(editor.LabelPath->text()), DataFolder + "Objects/" + FolderName(c.typed))
            << "name «" << Cp1251ToUtf8(c.typed) << "»";
    }
}

// OK was disabled without a word, and a name giving another controller's folder
// ("Дом.1" against "Дом 1") was accepted, so the two shared one mqtt.json.
TEST_F(ControllerEditor, RefusedNamesSayWhy) {
    WriteIni(kTwoControllers);
    Start();
    TFormEditor editor(&Window());
    // A new record owns no name, so "дом 2" is refused here although NameRules accepted it for
    // "Дом 2" itself.
    editor.SetObject(ObjectList.New());
    struct Case {
        std::string_view typed;
        const char* reason;  // UTF-8; empty: OK enabled, no line shown
    } cases[] = {
        {"", "Введите название"},
        {"  ", "Введите название"},
        {"дом 2"_w, "Название уже занято: «Дом 2»"},
        {"Дом.1"_w, "Этот каталог уже у контроллера «Дом 1»"},
        {"Дом:1."_w, "Этот каталог уже у контроллера «Дом 1»"},
        {"..", "Из названия не получается имя каталога"},
        {"Дом 3"_w, ""},
    };
    for (const Case& c : cases) {
        editor.EditName->setText(Text(c.typed));
        const std::string name = Cp1251ToUtf8(c.typed);
        // OK is enabled exactly when there is no reason to show.
        EXPECT_EQ(editor.ButtonOK->isEnabled(), *c.reason == 0) << "name «" << name << "»";
        // The reason is compared through toStdString, as UTF-8, unlike the 1251 comparisons
        // elsewhere.
        EXPECT_EQ(editor.LabelNameState->text().toStdString(), c.reason) << "name «" << name << "»";
        EXPECT_EQ(editor.LabelNameState->isVisibleTo(&editor), *c.reason != 0) << "name «" << name << "»";
    }
}

// Longer texts did not fit their line of the settings file and came back cut or empty.
TEST_F(ControllerEditor, FieldsAcceptOnlyWhatTheSettingsFileKeeps) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    w.SelectRow(0);
    ModalAnswerer answerer;
    answerer.Then([](QWidget* modal) {
        auto* editor = static_cast<TFormEditor*>(modal);
        for (QLineEdit* e : {editor->EditIP, editor->EditComment, editor->EditLogin, editor->EditPassword})
            e->setText(QString(2000, QChar(0x0436)));  // "ж"
        editor->ButtonOK->click();
    });
    w.mEditClick();
    // Stopping and starting again reloads from the settings file, so the checks below see what the
    // file kept, not what the editor held.
    Stop();
    Start();
    const ZOREN_OBJECT* o = ObjectList.Get(0);
    EXPECT_EQ(o->Ip, std::string(MaxStoredText("Ip"), '\xE6'));
    EXPECT_EQ(o->Comment, std::string(MaxStoredText("Comment"), '\xE6'));
    // Login and Password have their own limit, separate from the other texts.
    EXPECT_EQ(o->Login, std::string(MaxStoredCredential("Login"), '\xE6'));
    EXPECT_EQ(o->Password, std::string(MaxStoredCredential("Password"), '\xE6'));
}

TEST_F(ControllerEditor, NumberFieldsTakeTheLeadingNumber) {
    Start();
    ZOREN_OBJECT* record = ObjectList.New();
    struct Case {
        const char* typed;
        int stored;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {" -5", -5}, {"+7", 7}, {"", 0}};
    for (const Case& c : cases) {
        // A fresh editor is loaded from the same record in each case, so earlier cases leave no
        // state in the fields.
        TFormEditor editor(&Window());
        editor.SetObject(record);
        editor.EditName->setText("N");
        editor.EditMqttId->setText(c.typed);
        editor.EditMqttIndex->setText(c.typed);
        // ButtonOKClick is called directly and writes the fields into the record without a modal
        // run.
        editor.ButtonOKClick();
        EXPECT_EQ(record->MqttId, c.stored) << "text «" << c.typed << "»";
        EXPECT_EQ(record->MqttIndex, c.stored) << "text «" << c.typed << "»";
    }
}

TEST_F(ControllerEditor, ShowLoginUnmasksBoth) {
    Start();
    TFormEditor editor(&Window());
    EXPECT_FALSE(editor.CheckBoxShowLogin->isChecked());
    EXPECT_EQ(Bytes(editor.CheckBoxShowLogin->text()), "Показывать"_w);
    for (bool checked : {true, false}) {
        // The box starts unchecked, so the first click checks it and unmasks both fields.
        editor.CheckBoxShowLogin->click();
        QLineEdit::EchoMode mode = checked ? QLineEdit::Normal : QLineEdit::Password;
        EXPECT_EQ(editor.EditLogin->echoMode(), mode) << "checked " << checked;
        EXPECT_EQ(editor.EditPassword->echoMode(), mode) << "checked " << checked;
    }
}

TEST_F(ControllerEditor, TabOrderAndLabels) {
    Start();
    TFormEditor editor(&Window());
    std::vector<QWidget*> expected{
        editor.EditName,    editor.EditIP,      editor.EditMqttId,   editor.EditMqttIndex,
        editor.EditComment, editor.EditLogin,   editor.EditPassword, editor.CheckBoxShowLogin,
        editor.ButtonOK,    editor.ButtonCancel};
    QWidget* w = editor.EditName;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // Widgets that take no focus, such as labels, are skipped to reach the next tab stop.
        do w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
        EXPECT_EQ(w, expected[i]) << "tab stop " << i;
    }
    std::vector<std::string> labels;
    // The two labels whose text changes are left out, and the rest are compared in the order
    // findChildren returns them.
    for (QLabel* l : editor.sPanel1->findChildren<QLabel*>())
        if (l != editor.LabelPath && l != editor.LabelNameState) labels.push_back(Bytes(l->text()));
    std::vector<std::string> wanted;
    for (const char* l :
         {"Название", "IP адрес", "ID объекта", "Номер MQTT", "Логин", "Пароль", "Комментарий", "Каталог:"})
        wanted.push_back(Utf8ToCp1251(l));
    EXPECT_EQ(labels, wanted);
    // The limit of 255 matches the longest name the import accepts.
    EXPECT_EQ(editor.EditName->maxLength(), 255);
    EXPECT_EQ(editor.LabelPath->geometry().topLeft(), QPoint(132, 227));
    // No default button, so Enter in a field presses neither OK nor Cancel.
    EXPECT_FALSE(editor.ButtonOK->isDefault() || editor.ButtonOK->autoDefault());
    EXPECT_FALSE(editor.ButtonCancel->isDefault() || editor.ButtonCancel->autoDefault());
}

TEST_F(ControllerEditor, ButtonsStayCentred) {
    Start();
    TFormEditor editor(&Window());
    editor.show();
    // The widths include an odd one and one narrower than the starting width.
    for (int width : {486, 700, 487, 300}) {
        editor.resize(width, 303);
        QCoreApplication::processEvents();
        int half = editor.Panel2->width() / 2;
        // Each button stays 16 pixels from the panel's centre. For a panel 486 wide, half is 243,
        // so OK sits at 243 - 75 - 16 = 152 and Cancel at 259.
        EXPECT_EQ(editor.ButtonOK->x(), half - 75 - 16) << "width " << width;
        EXPECT_EQ(editor.ButtonCancel->x(), half + 16) << "width " << width;
        EXPECT_EQ(editor.ButtonOK->size(), QSize(75, 25));
    }
    editor.hide();
}

TEST_F(ControllerEditor, BoundsComeBackInTheNextRun) {
    WriteIni(kTwoControllers);
    TFormZorenMain& w = Start();
    QRect stored, seen;
    {
        ModalAnswerer answerer;
        answerer.Then([&](QWidget* modal) {
            // Events are processed before frameGeometry is read, so the stored rectangle includes
            // the window frame as placed.
            modal->setGeometry(200, 150, 600, 350);
            QCoreApplication::processEvents();
            stored = modal->frameGeometry();
            modal->close();
        });
        w.SelectRow(0);
        w.mEditClick();
    }
    // Stopping ends the run, and the next Start must open the editor at the same frame.
    Stop();
    TFormZorenMain& next = Start();
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* modal) {
        QCoreApplication::processEvents();
        seen = modal->frameGeometry();
        modal->close();
    });
    next.SelectRow(0);
    next.mEditClick();
    EXPECT_EQ(seen, stored);
    // The Width kept under [FormEditor] is the frame width.
    EXPECT_EQ(ReadIni()->ReadInteger("FormEditor", "Width", -1), stored.width());
}

}  // namespace
