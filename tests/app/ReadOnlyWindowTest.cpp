// A second window on a register another one holds: it only shows the register.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

#include "reliability/ShownMessages.h"
#include "storage/RegisterLock.h"
#include "support/MainWindowRun.h"

namespace {

using ReadOnlyWindow = MainWindowRun;

// The read-only window offered "Изменить", "Добавить", "Удалить", "Переместить" and
// "Импорт реестра" and let them run; their changes vanished at the close without a word.
TEST_F(ReadOnlyWindow, EveryCommandThatChangesTheRegisterIsOffAndTheTitleSaysSo) {
    WriteIni("[OBJECT0]\r\nName=A\r\nIp=10.0.0.1\r\n[OBJECT1]\r\nName=B\r\nIp=10.0.0.2\r\n");
    for (bool locked : {false, true}) {
        TRegisterLock other;  // as another process's window holds it
        if (locked) {
            ASSERT_TRUE(other.TryAcquire(Utf8ToCp1251(Home().Path()) + "/ZorEN_MQTT/"));
        }
        ShownMessages messages;
        TFormZorenMain& w = Start();
        QCoreApplication::processEvents();
        w.SelectRow(0);
        const std::string title = FromQString(w.windowTitle());
        EXPECT_EQ(title, locked ? "Конфигурация ЗОРЕН-RF в режиме MQTT (только просмотр)"_w
                                : "Конфигурация ЗОРЕН-RF в режиме MQTT"_w);
        auto* import = w.findChild<QAction*>(QStringLiteral("mImportRegister"));
        ASSERT_NE(import, nullptr);
        for (QAction* a : {w.mAdd, w.mEdit, w.mDelete, w.pmUp, w.pmDown, import})
            EXPECT_EQ(a->isEnabled(), !locked) << FromQString(a->text()) << " locked " << locked;
        // What only reads stays on.
        EXPECT_TRUE(w.pmReadConfig->isEnabled());

        // A double click opens nothing, so no folder is created either.
        const std::size_t shownBefore = messages.All().size();
        if (locked) {
            emit w.ListView1->itemDoubleClicked(w.ListView1->topLevelItem(0), 2);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(messages.All().size(), shownBefore);
            EXPECT_FALSE(std::filesystem::exists(Home().Path() + "/ZorEN_MQTT/Objects/A"));
        }
        Stop();
    }
}

}  // namespace
