// The register-wide check window: a row per controller with its counts and
// first finding, the rules across the register, and a row opening the editor
// at its finding.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "app/TFormCheckRegister.h"
#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsRun.h"
#include "support/TempDir.h"

namespace {

// Joins a row's columns with " | ", converting each cell from 1251 to UTF-8 so the expectations
// can be UTF-8 literals.
std::string Cells(const QTreeWidgetItem* item) {
    std::string out;
    for (int c = 0; c < item->columnCount(); ++c)
        out += (c ? " | " : "") + Cp1251ToUtf8(FromQString(item->text(c)));
    return out;
}

TEST(FormCheckRegister, RowsCountEachControllerAndOpenTheEditorAtTheFinding) {
    SettingsRun settings;
    ZOREN_OBJECT_LIST list;
    // Adds a controller whose name is stored in 1251 and whose folder is under DataFolder. A null
    // document leaves the folder uncreated, which gives the no-file row.
    auto add = [&](const char* nameUtf8, int id, const char* document) {
        ZOREN_OBJECT* c = list.New();
        c->Name = Utf8ToCp1251(nameUtf8);
        c->Path = DataFolder + "Objects/" + c->Name;
        c->MqttId = id;
        c->MqttIndex = 1;
        if (document) {
            fs1251::CreateDirs(c->Path);
            TempDir::WriteFile(fs1251::NativePath(c->Path + "/mqtt.json"), document);
        }
    };
    const char* good = "{\"mqtt\": {\"host\": \"b\"}, \"buildings\": [{\"devices\": [{\"type\": \"SYS\"}]}]}";
    add("Дом 1", 1,
        "{\"mqtt\": {\"host\": \"b\",\n  \"port\": 70000}, \"buildings\": [{\"devices\": [{\"type\": "
        "\"sys\"}]}]}");
    add("Дом 2", 2, good);
    // Дом 2 and Склад share MqttId 2 and index 1, which produces the register finding in Дом 2's
    // row.
    add("Склад", 2, good);
    add("Новый", 3, nullptr);

    TFormCheckRegister form(nullptr, list);
    form.show();
    QTreeWidget* table = form.ListView1;
    ASSERT_EQ(table->topLevelItemCount(), 4);
    EXPECT_EQ(
        Cells(table->topLevelItem(0)),
        "Дом 1 | 1 | 2 | 0 | строка 2, столбец 11: порт 70000 вне диапазона 1..65535: превратится в 4464");
    EXPECT_EQ(Cells(table->topLevelItem(1)),
              "Дом 2 | 0 | 1 | 0 | строка 1, столбец 1: те же MqttId и MqttIndex и у контроллера Склад");
    EXPECT_EQ(Cells(table->topLevelItem(3)),
              "Новый | 0 | 0 | 0 | Нет файла: " + Cp1251ToUtf8(list.Get(3)->Path) + "/mqtt.json");
    EXPECT_EQ(Cp1251ToUtf8(FromQString(form.LabelSummary->text())),
              "Контроллеров: 4, с ошибками: 1, с предупреждениями: 2, без файла: 1");

    // Enter on the first row: the editor opens with the caret at the port.
    long caretLine = -1, caretIndex = -1;
    ModalAnswerer answerer;
    // Handles the modal editor that Enter opens. The caret is read 50 ms after the editor appears,
    // then reject closes it so that keyClick returns.
    answerer.Then([&](QWidget* modal) {
        auto* editor = qobject_cast<TFormJsonEditor*>(modal);
        ASSERT_NE(editor, nullptr);
        QTimer::singleShot(50, editor, [&, editor] {
            int line = -1, index = -1;
            editor->SynEdit1->getCursorPosition(&line, &index);
            caretLine = line;
            caretIndex = index;
            editor->reject();
        });
    });
    table->setFocus();
    table->setCurrentItem(table->topLevelItem(0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(caretLine, 1);
    EXPECT_EQ(caretIndex, 10);
    EXPECT_EQ(table->topLevelItemCount(), 4);  // checked again after the editor
}

}  // namespace
