// The configuration check in the editor window: underlines and margin marks
// at the findings after typing, the problems list and its navigation, F8,
// hover texts and the counts in the status line.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <memory>

#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "support/SettingsRun.h"
#include "support/TempDir.h"

namespace {

using Sci = QsciScintillaBase;

// An error (the port), warnings (a slip, no host, a lift parameter of another code) and a note (the prefix).
const char* const kDocument =
    "{\"mqtt\": {\"hots\": \"h\", \"port\": 70000},\n"
    "\"buildings\": [{\"devices\": [{\"type\": \"RUML\", \"addr\": 1,\n"
    " \"topics\": {\"XYZ\": {\"MOD\": {\"r\": 2}}}}]}]}\n";

constexpr int kErrorIndicator = Sci::INDIC_CONTAINER + 1, kWarningIndicator = Sci::INDIC_CONTAINER + 2,
              kNoteIndicator = Sci::INDIC_CONTAINER + 3;

class EditorFindings : public ::testing::Test {
protected:
    std::unique_ptr<TFormJsonEditor> Open(const std::string& bytes) {
        const std::string folder = settings.Home().Path() + "/obj";
        fs1251::CreateDir(folder);
        controller.Name = "obj";
        controller.Path = folder;
        TempDir::WriteFile(folder + "/mqtt.json", bytes);
        auto editor = std::make_unique<TFormJsonEditor>(nullptr, &controller);
        editor->FilePath = folder + "/mqtt.json";
        editor->show();
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        QApplication::processEvents();
        editor->WaitForLiveCheck();
        return editor;
    }
    static long Caret(const TFormJsonEditor& e) { return e.SynEdit1->SendScintilla(Sci::SCI_GETCURRENTPOS); }
    static long At(const TFormJsonEditor& e, const char* what) { return long(e.EditorText().find(what)); }
    static bool Underlined(const TFormJsonEditor& e, int indicator, long position) {
        return e.SynEdit1->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, position) != 0;
    }

    SettingsRun settings;
    ZOREN_OBJECT controller;
};

TEST_F(EditorFindings, FindingsAreUnderlinedListedCountedAndFollowTheTyping) {
    auto editor = Open(kDocument);
    EXPECT_EQ(FromQString(editor->LabelCheck->text()),
              Utf8ToCp1251("Ошибок: 1, предупреждений: 3, замечаний: 1. Сервер MQTT: не задан, блоков: 1"));

    // Each finding underlined over its range in its severity's colour, nothing beside it.
    const TFormJsonEditor& e = *editor;
    EXPECT_TRUE(Underlined(e, kErrorIndicator, At(e, "70000")));
    EXPECT_TRUE(Underlined(e, kErrorIndicator, At(e, "70000") + 4));
    EXPECT_FALSE(Underlined(e, kErrorIndicator, At(e, "70000") + 5));
    EXPECT_FALSE(Underlined(e, kErrorIndicator, At(e, "70000") - 1));
    EXPECT_TRUE(Underlined(e, kWarningIndicator, At(e, "\"hots\"")));
    EXPECT_TRUE(Underlined(e, kNoteIndicator, At(e, "\"XYZ\"") + 2));
    EXPECT_FALSE(Underlined(e, kWarningIndicator, At(e, "\"buildings\"")));
    // The margin: the most severe mark of each line (error 4, warning 2, note 3).
    EXPECT_EQ(editor->SynEdit1->markersAtLine(0), 1 << 4);
    EXPECT_EQ(editor->SynEdit1->markersAtLine(1), 0);
    EXPECT_EQ(editor->SynEdit1->markersAtLine(2), 1 << 2);

    // The list: severity, line:column, message, in text order.
    QTreeWidget* list = editor->ListProblems;
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->topLevelItemCount(), 5);
    const QTreeWidgetItem* port = list->topLevelItem(2);
    EXPECT_EQ(FromQString(port->text(0)), "Ошибка"_w);
    EXPECT_EQ(port->text(1), QStringLiteral("1:32"));
    EXPECT_EQ(FromQString(port->text(2)),
              Utf8ToCp1251("порт 70000 вне диапазона 1..65535: превратится в 4464"));

    // Typing mends the port: 400 ms later the error is gone, its underline too.
    editor->SynEdit1->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(At(e, "70000") + 1));
    QTest::keyClick(editor->SynEdit1, Qt::Key_Delete);
    EXPECT_TRUE(editor->CheckTimer->isActive());
    EXPECT_EQ(editor->CheckTimer->interval(), 400);
    editor->WaitForLiveCheck();
    EXPECT_EQ(FromQString(editor->LabelCheck->text()),
              Utf8ToCp1251("Ошибок нет, предупреждений: 3, замечаний: 1. Сервер MQTT: не задан, блоков: 1"));
    EXPECT_FALSE(Underlined(e, kErrorIndicator, At(e, "7000")));
    EXPECT_EQ(editor->SynEdit1->markersAtLine(0), 1 << 2);
    EXPECT_EQ(list->topLevelItemCount(), 4);

    // A fault of the syntax is a finding too, with the read fault's own mark on its line.
    editor->SynEdit1->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(At(e, ", \"port\"")));
    QTest::keyClicks(editor->SynEdit1, QStringLiteral("@"));
    editor->WaitForLiveCheck();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("1:22"));
    EXPECT_TRUE(Underlined(e, kErrorIndicator, At(e, "@")));
}

TEST_F(EditorFindings, ListEnterDoubleClickAndF8MoveTheCaretToTheFindings) {
    auto editor = Open(kDocument);
    const TFormJsonEditor& e = *editor;
    QTreeWidget* list = editor->ListProblems;
    const long starts[] = {At(e, "\"mqtt\""), At(e, "\"hots\""), At(e, "70000"), At(e, "\"XYZ\""),
                           At(e, "2}}}")};

    list->setFocus();
    list->setCurrentItem(list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Caret(e), starts[2]);
    EXPECT_TRUE(editor->SynEdit1->hasFocus());

    list->scrollToItem(list->topLevelItem(3));
    const QRect row = list->visualItemRect(list->topLevelItem(3));
    // As a mouse does it: the double click follows a click on the same row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Caret(e), starts[3]);

    // F8 steps on from the caret, wrapping at the end; Shift+F8 steps back.
    QTest::keyClick(editor->SynEdit1, Qt::Key_F8);
    EXPECT_EQ(Caret(e), starts[4]);
    QTest::keyClick(editor->SynEdit1, Qt::Key_F8);
    EXPECT_EQ(Caret(e), starts[0]);
    QTest::keyClick(editor->SynEdit1, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Caret(e), starts[4]);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(4));
    QTest::keyClick(editor->SynEdit1, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Caret(e), starts[3]);
}

TEST_F(EditorFindings, HoverShowsTheMessageTheCatalogueLineAndTheCodesMeaning) {
    auto editor = Open(kDocument);
    const TFormJsonEditor& e = *editor;
    EXPECT_EQ(
        FromQString(editor->HoverText(At(e, "2}}}"))),
        Utf8ToCp1251("Предупреждение: \"r\" 2 — параметр \"2 - FLR лифт 1\", а тема \"MOD\" — возможно, "
                     "\"r\": 1?\nРУМЛ: 2 - FLR лифт 1"));
    EXPECT_EQ(FromQString(editor->HoverText(At(e, "MOD"))),
              Utf8ToCp1251("Код темы MOD\n1 - MOD лифт 1\n11 - MOD лифт 2\n21 - MOD лифт 3"));
    EXPECT_EQ(FromQString(editor->HoverText(At(e, "XYZ"))),
              Utf8ToCp1251(
                  "Замечание: вид объекта MQTT \"XYZ\" не из известных (MQT, LFT, DSC, ICM, ALR, FAL, SCM, "
                  "WTR, GAS)\nОбъект MQTT: XYZ"));
    EXPECT_EQ(editor->HoverText(At(e, "buildings")), QString());

    // The mouse resting there shows the same text as a tooltip.
    emit editor->SynEdit1->SCN_DWELLSTART(int(At(e, "MOD")), 10, 10);
    EXPECT_EQ(FromQString(QToolTip::text()), FromQString(editor->HoverText(At(e, "MOD"))));
}

}  // namespace
