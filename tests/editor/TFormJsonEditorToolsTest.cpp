// The configuration editor's text tools and the keys, focus and title of its
// window: find and replace, go to line, the live check, brackets, folding,
// indentation, and every change of the text counting as a change.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "config/MAIN_DATA.h"
#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsRun.h"
#include "support/TempDir.h"

namespace {

using Sci = QsciScintillaBase;

// Three "host" members, one "Host", one "hostname".
const char* const kFixture =
    "{\n"
    "\t\"mqtt\": {\"host\": \"10.0.0.1\", \"port\": 1883},\n"
    "\t\"a\": {\"host\": 1, \"Host\": 2},\n"
    "\t\"b\": [\"hostname\", {\"host\": 3}]\n"
    "}\n";

class EditorTools : public ::testing::Test {
protected:
    void SetUp() override {
        folder = settings.Home().Path() + "/obj";
        fs1251::CreateDir(folder);
        controller.Name = "obj";
        controller.Path = folder;
        file = folder + "/mqtt.json";
    }

    std::unique_ptr<TFormJsonEditor> Open(const std::string& bytes, QWidget* owner = nullptr) {
        TempDir::WriteFile(file, bytes);
        auto editor = std::make_unique<TFormJsonEditor>(owner, &controller);
        editor->FilePath = file;
        editor->show();
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        QApplication::processEvents();
        return editor;
    }

    static long Caret(const TFormJsonEditor& e) { return e.SynEdit1->SendScintilla(Sci::SCI_GETCURRENTPOS); }
    static std::string Selected(const TFormJsonEditor& e) {
        const long a = e.SynEdit1->SendScintilla(Sci::SCI_GETSELECTIONSTART);
        const long b = e.SynEdit1->SendScintilla(Sci::SCI_GETSELECTIONEND);
        return e.EditorText().substr(std::size_t(a), std::size_t(b - a));
    }
    static long SelectionStart(const TFormJsonEditor& e) {
        return e.SynEdit1->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    }
    static void SetCaret(TFormJsonEditor& e, std::size_t pos) {
        e.SynEdit1->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(pos));
        QApplication::processEvents();  // the caret's update notification
    }
    static std::string Shown(const QLabel* label) { return FromQString(label->text()); }
    static std::string Text(const QString& s) { return FromQString(s); }

    SettingsRun settings;
    ZOREN_OBJECT controller;
    std::string folder;
    std::string file;
};

TEST_F(EditorTools, EditMenuStandsBesideFileWithItsShortcuts) {
    auto editor = Open("{}");
    const QList<QAction*> menus = editor->MainMenu1->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(Text(menus[0]->text()), "Файл"_w);
    EXPECT_EQ(Text(menus[1]->text()), "Правка"_w);
    const struct {
        QAction* action;
        const char* text;
        const char* keys;
    } items[] = {
        {editor->mUndo, "Отменить", "Ctrl+Z"},
        {editor->mRedo, "Повторить", "Ctrl+Y"},
        {editor->mFind, "Найти ...", "Ctrl+F"},
        {editor->mFindNext, "Найти далее", "F3"},
        {editor->mFindPrev, "Найти ранее", "Shift+F3"},
        {editor->mReplace, "Заменить ...", "Ctrl+H"},
        {editor->mGoToLine, "Перейти к строке ...", "Ctrl+G"},
    };
    for (const auto& i : items) {
        EXPECT_EQ(Text(i.action->text()), Utf8ToCp1251(i.text)) << i.text;
        EXPECT_EQ(i.action->shortcut(), QKeySequence(QString::fromLatin1(i.keys))) << i.text;
    }
    EXPECT_EQ(editor->mEdit->actions().size(), 9);  // and two separators
}

TEST_F(EditorTools, FindNextPreviousWrapAndEscapeClosesOnlyTheBar) {
    auto editor = Open(kFixture);
    const std::string text = editor->EditorText();
    // The focus used to start on the tab, so the first typed keys were lost.
    ASSERT_EQ(QApplication::focusWidget(), editor->SynEdit1);

    // Ctrl+F from the text opens the bar with the focus in its field.
    QTest::keyClick(editor->SynEdit1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(editor->PanelFind->isVisible());
    EXPECT_FALSE(editor->PanelReplace->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor->EditFind);
    QTest::keyClicks(editor->EditFind, QStringLiteral("host"));
    EXPECT_EQ(Shown(editor->LabelFindCount), "Совпадений: 5"_w);  // any case, inside words too

    // Enter, F3 and Shift+F3 step through the matches and wrap at both ends.
    const std::size_t matches[] = {text.find("host"), text.find("host\": 1"), text.find("Host"),
                                   text.find("hostname"), text.rfind("host")};
    QTest::keyClick(editor->EditFind, Qt::Key_Return);
    EXPECT_EQ(SelectionStart(*editor), long(matches[0]));
    for (int i = 1; i < 5; ++i) {
        QTest::keyClick(editor->EditFind, Qt::Key_F3);
        EXPECT_EQ(SelectionStart(*editor), long(matches[i])) << i;
    }
    QTest::keyClick(editor->EditFind, Qt::Key_F3);
    EXPECT_EQ(SelectionStart(*editor), long(matches[0])) << "wraps to the first";
    QTest::keyClick(editor->EditFind, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(SelectionStart(*editor), long(matches[4])) << "wraps back to the last";
    QTest::keyClick(editor->EditFind, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(SelectionStart(*editor), long(matches[3]));

    // Case and whole word narrow the matches.
    editor->CheckBoxMatchCase->setChecked(true);
    EXPECT_EQ(Shown(editor->LabelFindCount), "Совпадений: 4"_w);
    editor->CheckBoxWholeWord->setChecked(true);
    EXPECT_EQ(Shown(editor->LabelFindCount), "Совпадений: 3"_w);
    SetCaret(*editor, 0);
    for (std::size_t expected : {matches[0], matches[1], matches[4], matches[0]}) {
        EXPECT_TRUE(editor->FindNext());
        EXPECT_EQ(SelectionStart(*editor), long(expected));
    }
    editor->EditFind->setText(QStringLiteral("nowhere"));
    EXPECT_FALSE(editor->FindNext());
    EXPECT_EQ(Shown(editor->LabelFindCount), "Не найдено"_w);

    // Escape closes the bar and leaves the window open, with the text as it was.
    QTest::keyClick(editor->EditFind, Qt::Key_Escape);
    EXPECT_FALSE(editor->PanelFind->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor->SynEdit1);
    editor->mFindClick();
    QTest::keyClick(editor->SynEdit1, Qt::Key_Escape);
    EXPECT_FALSE(editor->PanelFind->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->EditorText(), text);
    EXPECT_EQ(editor->result(), 0);
}

TEST_F(EditorTools, ReplaceAndReplaceAllAreUndoneInOneStep) {
    auto editor = Open(kFixture);
    const std::string text = editor->EditorText();
    QTest::keyClick(editor->SynEdit1, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(editor->PanelReplace->isVisible());
    editor->EditFind->setText(QStringLiteral("host"));
    editor->EditReplace->setText(QString::fromUtf8("адрес"));
    editor->CheckBoxMatchCase->setChecked(true);
    editor->CheckBoxWholeWord->setChecked(true);

    // Replace: the first press finds, the second replaces and goes on to the next.
    editor->ReplaceOnce();
    EXPECT_EQ(editor->EditorText(), text);
    EXPECT_EQ(Selected(*editor), "host");
    editor->ReplaceOnce();
    std::string once = text;
    once.replace(text.find("host"), 4, "адрес");
    EXPECT_EQ(editor->EditorText(), once);
    EXPECT_EQ(SelectionStart(*editor), long(once.find("host")));

    EXPECT_EQ(editor->ReplaceAll(), 2);
    std::string all = once;
    for (std::size_t at; (at = all.find("\"host\"")) != std::string::npos;) all.replace(at + 1, 4, "адрес");
    EXPECT_EQ(editor->EditorText(), all);
    EXPECT_EQ(Shown(editor->LabelFindCount), "Заменено: 2"_w);
    EXPECT_TRUE(editor->TextChanged);

    // One undo takes back the whole replace-all, the next the single replace.
    QTest::keyClick(editor->SynEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->EditorText(), once);
    editor->mUndo->trigger();
    EXPECT_EQ(editor->EditorText(), text);
    EXPECT_EQ(TempDir::ReadFile(file), kFixture);  // nothing is saved by replacing
}

TEST_F(EditorTools, GoToLine) {
    auto editor = Open(kFixture);
    ModalAnswerer answerer;
    answerer.Then([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), QString::fromUtf8("Номер строки (1 – 5):"));
        EXPECT_EQ(dialog->intValue(), 1);
        dialog->setIntValue(4);
        dialog->accept();
    });
    QTest::keyClick(editor->SynEdit1, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(Text(answerer.Seen()[0].caption), "Перейти к строке"_w);
    EXPECT_EQ(Caret(*editor), long(std::string(kFixture).find("\t\"b\"")));
    QApplication::processEvents();
    EXPECT_EQ(Shown(editor->LabelCaret), "Строка 4, столбец 1"_w);
    editor->GoToLine(99);  // past the end: the last line
    EXPECT_EQ(editor->SynEdit1->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                              static_cast<unsigned long>(Caret(*editor))),
              4);
}

TEST_F(EditorTools, TypedFaultIsShownWithItsPlaceAndMendingClearsIt) {
    // 1251 on disk: the reader's byte offset must still come out as the text's column.
    const std::string bytes =
        Utf8ToCp1251("{\r\n  \"name\": \"Котельная\",\r\n  \"mqtt\": {\"host\": \"h1\"}\r\n}\r\n");
    auto editor = Open(bytes);
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибок нет, предупреждений: 2. Сервер MQTT: h1:1883, блоков: 0"_w);
    EXPECT_EQ(editor->ErrorLine(), -1);
    editor->RunLiveCheck();
    EXPECT_FALSE(editor->TextChanged);  // checking is no change

    // Type a fault after the name on line 2: the check waits for a pause in typing.
    const std::string text = editor->EditorText();
    SetCaret(*editor, text.find(",\r\n  \"mqtt\""));
    QTest::keyClicks(editor->SynEdit1, QStringLiteral("@"));
    EXPECT_TRUE(editor->CheckTimer->isActive());
    EXPECT_EQ(editor->ErrorLine(), -1);
    editor->WaitForLiveCheck();
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибка в строке 2, столбец 22: expected \",\" or \"}\""_w);
    EXPECT_EQ(editor->ErrorLine(), 1);
    EXPECT_EQ(editor->SynEdit1->markersAtLine(1) & 0b11, 0b11);

    // A line typed above the fault moves its mark with it, until the next check.
    SetCaret(*editor, 1);
    QTest::keyClick(editor->SynEdit1, Qt::Key_Return);
    EXPECT_EQ(editor->SynEdit1->markersAtLine(2) & 0b11, 0b11);
    editor->WaitForLiveCheck();
    EXPECT_EQ(editor->ErrorLine(), 2);
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибка в строке 3, столбец 22: expected \",\" or \"}\""_w);

    // Mending clears the status and the mark; the file never changed.
    const std::size_t at = editor->EditorText().find('@');
    editor->SynEdit1->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
    editor->WaitForLiveCheck();
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибок нет, предупреждений: 2. Сервер MQTT: h1:1883, блоков: 0"_w);
    EXPECT_EQ(editor->ErrorLine(), -1);
    EXPECT_EQ(editor->SynEdit1->markersAtLine(2) & 0b11, 0);
    EXPECT_EQ(TempDir::ReadFile(file), bytes);
}

TEST_F(EditorTools, LargeDocumentIsCheckedOffThisThreadWithoutTouchingTheWindowsRecords) {
    std::string big = "{\"mqtt\": {\"host\": \"big\"}, \"pad\": [";
    while (big.size() < TFormJsonEditor::kBackgroundCheckBytes + 1000) big += "\"0123456789abcdef\",\n";
    big += "1]}";
    auto editor = Open(big);
    EXPECT_EQ(MainData.host, "big");
    editor->WaitForLiveCheck();
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибок нет, предупреждений: 2. Сервер MQTT: big:1883, блоков: 0"_w);
    EXPECT_FALSE(editor->TextChanged);

    // Type a fault and a new host: the check reads them into records of its own.
    editor->TextChanged = false;
    const std::size_t host = editor->EditorText().find("big");
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(host), "x");
    editor->RunLiveCheck();
    editor->WaitForLiveCheck();
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибок нет, предупреждений: 2. Сервер MQTT: xbig:1883, блоков: 0"_w);
    EXPECT_EQ(MainData.host, "big");

    const std::size_t end = editor->EditorText().rfind("1]}");
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(end), "?");
    editor->RunLiveCheck();
    // A change while the check runs: the stale result is dropped and the newest text checked.
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, " ");
    editor->WaitForLiveCheck();
    const long lines = editor->SynEdit1->SendScintilla(Sci::SCI_GETLINECOUNT);
    EXPECT_EQ(editor->ErrorLine(), lines - 1);
    EXPECT_EQ(editor->LastCheck().position.column, 1u);
    EXPECT_EQ(TempDir::ReadFile(file), big);

    // Another file loaded while a check of the last text runs: only the new text's result shows.
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, " ");
    editor->RunLiveCheck();
    const std::string other = folder + "/other.json";
    TempDir::WriteFile(other, "{\"mqtt\": {\"host\": \"small\"}}");
    editor->FilePath = other;
    editor->LoadDocument();
    editor->WaitForLiveCheck();
    EXPECT_EQ(Shown(editor->LabelCheck), "Ошибок нет, предупреждений: 1. Сервер MQTT: small:1883, блоков: 0"_w);
    EXPECT_EQ(editor->ErrorLine(), -1);
}

TEST_F(EditorTools, BracketsAreMatchedOutsideStringsAndObjectsFold) {
    const std::string fixture = "{\n\t\"a\": [1, \"]\"],\n\t\"b\": {\n\t\t\"c\": 2\n\t}\n}\n";
    auto editor = Open(fixture);
    const std::string text = editor->EditorText();
    struct Case {
        const char* what;
        std::size_t caret;
        long bracket, partner;
    } cases[] = {
        {"after the root's brace", 1, 0, long(text.rfind('}'))},
        {"before the array", text.find('['), long(text.find('[')), long(text.find("],"))},
        {"after the array's end", text.find("],") + 1, long(text.find("],")), long(text.find('['))},
        {"next to a bracket in a string", text.find("\"]\"") + 1, -1, -1},
        {"no bracket", text.find("2"), -1, -1},
    };
    for (const auto& c : cases) {
        SetCaret(*editor, c.caret);
        EXPECT_EQ(editor->MarkedBracket(), c.bracket) << c.what;
        EXPECT_EQ(editor->MarkedPartner(), c.partner) << c.what;
    }
    // Deleting the root's closing brace leaves its opening one unmatched.
    editor->SynEdit1->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(text.rfind('}')), 1L);
    SetCaret(*editor, 1);
    EXPECT_EQ(editor->MarkedBracket(), 0);
    EXPECT_EQ(editor->MarkedPartner(), -1);
    editor->SynEdit1->undo();

    // Fold levels: the root and "b" head blocks; folding one hides its inner lines and
    // keeps its closing bracket in view.
    editor->SynEdit1->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    auto level = [&](int line) {
        return editor->SynEdit1->SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
    };
    const long base = Sci::SC_FOLDLEVELBASE, header = Sci::SC_FOLDLEVELHEADERFLAG;
    const long expected[] = {base | header, base + 1, (base + 1) | header, base + 2, base + 1, base};
    for (int line = 0; line < 6; ++line) EXPECT_EQ(level(line) & (header | 0xFFF), expected[line]) << line;
    auto visible = [&](int line) {
        return editor->SynEdit1->SendScintilla(Sci::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) !=
               0;
    };
    editor->SynEdit1->foldLine(2);
    EXPECT_TRUE(visible(2));
    EXPECT_FALSE(visible(3));
    EXPECT_TRUE(visible(4));
    editor->SynEdit1->foldLine(2);
    editor->SynEdit1->foldLine(0);
    for (int line = 1; line < 5; ++line) EXPECT_FALSE(visible(line)) << line;
    EXPECT_TRUE(visible(5));
}

TEST_F(EditorTools, LineBreakIndentsOneMoreAfterAnOpeningBracket) {
    auto editor = Open("{\n\t\"a\": 1\n}");
    SetCaret(*editor, 1);
    QTest::keyClick(editor->SynEdit1, Qt::Key_Return);
    EXPECT_EQ(editor->EditorText(), "{\n\t\n\t\"a\": 1\n}");
    const std::size_t afterOne = editor->EditorText().find("1") + 1;
    SetCaret(*editor, afterOne);
    QTest::keyClicks(editor->SynEdit1, QStringLiteral(", \"b\": ["));
    QTest::keyClick(editor->SynEdit1, Qt::Key_Return);
    EXPECT_EQ(editor->EditorText(), "{\n\t\n\t\"a\": 1, \"b\": [\n\t\t\n}");
}

TEST_F(EditorTools, EveryChangeOfTheTextSetsTextChangedAndOkAsks) {
    // Paste from the context menu, middle-click and drop changed the text without a key,
    // and "OK" then closed without asking.
    auto editor = Open("{}");
    EXPECT_FALSE(editor->TextChanged);
    QApplication::clipboard()->setText(QStringLiteral(" "));
    editor->SynEdit1->paste();
    EXPECT_TRUE(editor->TextChanged);
    editor->TextChanged = false;
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "x");
    EXPECT_TRUE(editor->TextChanged);

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
    editor->ButtonOKClick();
    EXPECT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(TempDir::ReadFile(file), "x {}");
}

TEST_F(EditorTools, OpenOffersToSaveUnsavedEditsToTheCurrentFileFirst) {
    // "Открыть ..." used to load the chosen file over unsaved edits without a word.
    auto editor = Open("{}");
    const std::string other = folder + "/other.json";
    TempDir::WriteFile(other, "[]");
    editor->SynEdit1->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, " ");
    ModalAnswerer answerer;
    answerer
        .Then([](QWidget* modal) {
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("other.json"));
            static_cast<QDialog*>(modal)->accept();
        })
        .Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
    editor->mOpenClick();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_NE(FromQString(answerer.Seen()[1].texts.join(QStringLiteral("|")))
                  .find("Сохранить изменения JSON файла ?"_w),
              std::string::npos);
    EXPECT_EQ(Text(answerer.Seen()[1].caption), file);
    EXPECT_EQ(TempDir::ReadFile(file), " {}");  // saved where it came from
    EXPECT_EQ(editor->FilePath, other);
    EXPECT_EQ(editor->EditorText(), "[]");
    EXPECT_FALSE(editor->TextChanged);
}

TEST_F(EditorTools, HiddenPagesCannotBeReachedByKeysOrWheel) {
    // Ctrl+Tab and Ctrl+PageDown used to show the hidden pages and change the stored "Page".
    auto editor = Open("{}");
    QTabBar* bar = editor->PageControl1->tabBar();
    using Step = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    for (auto [key, mods] :
         {Step{Qt::Key_Tab, Qt::ControlModifier},
          Step{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
          Step{Qt::Key_PageDown, Qt::ControlModifier}, Step{Qt::Key_PageUp, Qt::ControlModifier}}) {
        QTest::keyClick(editor->PageControl1, key, mods);
        QTest::keyClick(editor->SynEdit1, key, mods);
        EXPECT_EQ(editor->PageControl1->currentIndex(), 0) << key;
    }
    for (int delta : {-120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        EXPECT_EQ(editor->PageControl1->currentIndex(), 0) << delta;
    }
    editor->ButtonCancel->click();
    EXPECT_EQ(IniFile->ReadInteger("FormJsonEditor", "Page", -1), 0);
}

TEST_F(EditorTools, WindowHasNoTitleNoMinMaxButtonsAndComesBackWhereItWas) {
    // The window used to show the application's name, min/max buttons, and open centred
    // over its owner whatever bounds were stored.
    QWidget owner;
    owner.setGeometry(0, 0, 1000, 800);
    owner.show();
    IniFile->WriteFormBounds("FormJsonEditor", {37, 41, 700, 500});
    auto editor = Open("{}", &owner);
    EXPECT_EQ(editor->frameGeometry().topLeft(), QPoint(37, 41));
    EXPECT_EQ(editor->frameGeometry().size(), QSize(700, 500));
    EXPECT_EQ(editor->windowTitle(), QString());
    ASSERT_NE(editor->windowHandle(), nullptr);
    EXPECT_EQ(editor->windowHandle()->title(), QStringLiteral(" "));  // not the application's name
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(editor->windowFlags() & Qt::WindowCloseButtonHint);
    editor->ButtonCancel->click();
}

}  // namespace
