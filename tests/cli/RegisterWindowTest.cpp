// The main window and the register's lock: a second window does not save over
// the first, a running window keeps zoren-cli's import out; and the window's
// own export and import commands.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTreeWidget>

#include "app/RaiseOnCall.h"
#include "app/RegisterCommands.h"
#include "cli/CliRun.h"
#include "reliability/ShownMessages.h"
#include "storage/RegisterLock.h"
#include "support/MainWindowRun.h"

namespace {

// Fixture over MainWindowRun. Start and Stop open and close the main window on the fixture's data
// home, and DataDir is the register's folder under that home. The lock and CallHolderWindow are
// given this same folder, so the window sees them.
class RegisterWindow : public MainWindowRun {
protected:
    // The path is UTF-8. Callers convert it to CP1251 and add a trailing slash before handing it
    // to the lock or to CallHolderWindow.
    std::string DataDir() const { return Home().Path() + "/ZorEN_MQTT"; }
    // INI bytes with two sections, OBJECT0 and OBJECT1, CRLF line ends and names in CP1251, so the
    // window lists two rows.
    static std::string Register() {
        return "[OBJECT0]\r\nName=" + Utf8ToCp1251("Дом 1") +
               "\r\nIp=10.0.0.1\r\n[OBJECT1]\r\nName=" + Utf8ToCp1251("Склад") + "\r\nIp=10.0.0.2\r\n";
    }
};

TEST_F(RegisterWindow, ASecondWindowOnALockedRegisterShowsItAndSavesNothing) {
    WriteIni(Register());
    // The file's bytes before the run; the final comparison shows that nothing reached the disk,
    // even after a delete and a Stop.
    const std::string before = TempDir::ReadFile(IniPath());
    // Taken before Start, so the window finds the register already held.
    TRegisterLock first;  // the first window's lock, as another process would hold it
    ASSERT_TRUE(first.TryAcquire(Utf8ToCp1251(DataDir()) + "/"));

    std::vector<ShownMessage> shown;
    {
        // Records the messages shown while it lives. processEvents lets the start-up warning
        // appear before the list is read.
        ShownMessages messages;
        Start();
        QCoreApplication::processEvents();
        shown = messages.All();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Внимание"_w);
    EXPECT_EQ(shown[0].text,
              "Реестр контроллеров уже открыт в другом окне программы.\n"
              "Это окно только для просмотра: изменения реестра и настроек не будут сохранены."_w);
    // The register is still loaded and shown, with both rows, but the window is marked as unable
    // to save.
    EXPECT_FALSE(Window().MaySaveRegister);
    EXPECT_EQ(Window().ListView1->topLevelItemCount(), 2);

    // Changes of this window stay in it; import is refused outright.
    Window().SelectRow(0);
    // Changes only the window's list; the unchanged file at the end proves the delete was not
    // written.
    Window().mDeleteClick();
    {
        ShownMessages messages;
        ImportRegisterClick(Window());
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].text,
                  "Реестр открыт в другом окне программы: импорт в этом окне невозможен"_w);
    }
    // Closing the window is where a saving window would write the register.
    Stop();
    EXPECT_EQ(TempDir::ReadFile(IniPath()), before);
}

TEST_F(RegisterWindow, TheHolderComesForwardWhenALaterRunCalls) {
    Start();
    // Another window is made active first, so that the main window only becomes active because of
    // the call.
    QWidget other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);

    ASSERT_TRUE(CallHolderWindow(Utf8ToCp1251(DataDir()) + "/"));
    // Waits for the call to arrive, not for a fixed time; the deadline only stops a hang.
    const QDeadlineTimer deadline(10000);
    // Each round blocks for up to 100 ms waiting for events, so the loop does not spin.
    while (QApplication::activeWindow() != &Window() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(QApplication::activeWindow(), &Window());
}

TEST_F(RegisterWindow, ARunningWindowKeepsImportOutButNotReading) {
    WriteIni(Register());
    TempDir dir;
    const std::string file = dir / "in.json";
    TempDir::WriteFile(file, "{\"controllers\": [{\"Name\": \"Новый\"}]}");
    Start();
    // With no other holder, this window holds the lock and may save.
    EXPECT_TRUE(Window().MaySaveRegister);
    // The CLI runs on the same home. Import is refused with status 1, while list still exits 0, so
    // reading does not need the lock.
    CliResult r = RunCli(Home().Path(), {"import", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Реестр открыт в окне программы: импорт возможен, когда оно закрыто\n");
    EXPECT_EQ(RunCli(Home().Path(), {"list"}).status, 0);

    Stop();
    // After Stop releases the lock, the import adds "Новый", whose name is free, so the next
    // window shows three rows.
    r = RunCli(Home().Path(), {"import", file});
    EXPECT_EQ(r.status, 0) << r.err;
    Start();
    EXPECT_EQ(Window().ListView1->topLevelItemCount(), 3);
}

TEST_F(RegisterWindow, ServiceMenuExportsAndImportsTheRegister) {
    WriteIni(Register());
    Start();
    QStringList items;
    // Collects the text of each Service menu action.
    for (const QAction* a : Window().mService->actions()) items << a->text();
    EXPECT_TRUE(items.contains(ToQString("Экспорт реестра ..."_w)));
    EXPECT_TRUE(items.contains(ToQString("Импорт реестра ..."_w)));

    TempDir dir;
    // The path is given in CP1251, and the export's message ends with that same path.
    const std::string file = Utf8ToCp1251(dir / "register.json");
    {
        ShownMessages messages;
        ExportRegisterTo(Window(), file, false);
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].text, std::string("Реестр сохранён в файл: "_w) + file);
    }
    // Importing the register's own export adds nothing: every name is taken.
    TempDir::WriteFile(
        dir / "more.json",
        "{\"controllers\": [{\"Name\": \"склад\"}, {\"Name\": \"Щитовая\", \"Ip\": \"10.0.0.3\"}]}");
    {
        ShownMessages messages;
        // Importing the export skips both names. In more.json, "склад" is skipped against "Склад",
        // so name matching here ignores case, and only "Щитовая" is added, as the third row.
        ImportRegisterFrom(Window(), file);
        ImportRegisterFrom(Window(), Utf8ToCp1251(dir / "more.json"));
        ASSERT_EQ(messages.All().size(), 2u);
        EXPECT_EQ(messages.All()[0].text,
                  "Добавлено контроллеров: 0\nПропущено, имя занято: 2\nДом 1\nСклад"_w);
        EXPECT_EQ(messages.All()[1].text, "Добавлено контроллеров: 1\nПропущено, имя занято: 1\nсклад"_w);
    }
    ASSERT_EQ(Window().ListView1->topLevelItemCount(), 3);
    // Column 2 holds the name and column 3 the Ip.
    EXPECT_EQ(Window().ListView1->topLevelItem(2)->text(2), QStringLiteral("Щитовая"));
    EXPECT_EQ(Window().ListView1->topLevelItem(2)->text(3), QStringLiteral("10.0.0.3"));
}

}  // namespace
