// The whole-register commands from the main window: the progress window's rows,
// counts and summary, cancel, sorting by state, and the register locked meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <thread>

#include "FleetSim.h"
#include "dialogs/WindowText.h"
#include "exchange/ConfigExchange.h"
#include "fleet/FleetCommands.h"
#include "fleet/TFormFleet.h"
#include "support/MainWindowRun.h"

namespace {

class FleetFromMainWindow : public MainWindowRun {
protected:
    // Fills the register with the district and starts the main window over it.
    TFormZorenMain& StartOver(FleetSimulator& sim) {
        TFormZorenMain& main = Start();  // loads the (empty) register from the settings file
        // The controllers' folders inside the data folder, where the register keeps them.
        for (const ZOREN_OBJECT& c : RegisterOf(sim, Home().Path() + "/ZorEN_MQTT")) *ObjectList.New() = c;
        main.FillList();
        return main;
    }
    void Trigger(TFormZorenMain& main, const char* name) {
        QAction* action = main.mService->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // Runs the event loop until the operation ends (the test's CTest time-out guards a hang).
    void WaitForEnd() {
        while (FormFleet && FormFleet->Running()) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static bool RegisterLocked(TFormZorenMain& main) {
        return !main.mAdd->isEnabled() && !main.mEdit->isEnabled() && !main.mDelete->isEnabled() &&
               !main.pmUp->isEnabled() && !main.pmDown->isEnabled() &&
               !main.ListView1->header()->sectionsClickable();
    }
    static bool RegisterOpen(TFormZorenMain& main) {
        return main.mAdd->isEnabled() && main.mEdit->isEnabled() && main.mDelete->isEnabled() &&
               main.pmUp->isEnabled() && main.pmDown->isEnabled() &&
               main.ListView1->header()->sectionsClickable();
    }
    // Clicks the caption of the table's name column as the mouse does.
    static void ClickNameCaption(TFormZorenMain& main) {
        QHeaderView* header = main.ListView1->header();
        const QPoint at(header->sectionViewportPosition(2) + 10, header->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &event);
        }
    }
    static QString State(int row) { return FormFleet->ListView1->topLevelItem(row)->text(3); }
};

TEST_F(FleetFromMainWindow, ReadAllShowsEachRowAndASummaryAndLocksTheRegisterMeanwhile) {
    FleetSimOptions o = District(4);
    o.error = 1;
    o.refused = 1;
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);

    Trigger(main, "mFleetRead");
    ASSERT_NE(FormFleet, nullptr);
    EXPECT_EQ(FormFleet->windowTitle(), ToQString("Чтение всех конфигураций"_w));
    EXPECT_FALSE(FormFleet->isModal());
    EXPECT_EQ(FormFleet->ButtonCancel->text(), ToQString("Отмена"_w));
    EXPECT_TRUE(RegisterLocked(main));
    // A double click would open the controller editor on a row the operation holds,
    // a click on a caption would sort the register under it.
    main.ListView1->itemDoubleClicked(main.ListView1->topLevelItem(0), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const bool ascending = main.SortAscending;
    ClickNameCaption(main);
    EXPECT_EQ(main.SortAscending, ascending);

    WaitForEnd();
    EXPECT_TRUE(RegisterOpen(main));
    EXPECT_EQ(FormFleet->ButtonCancel->text(), ToQString("Закрыть"_w));
    EXPECT_EQ(FormFleet->LabelCounts->text(), ToQString("Прочитано 2 из 4, ошибок: 2"_w));
    EXPECT_EQ(FormFleet->ProgressBar1->value(), 4);
    for (int i = 0; i < 4; ++i) {
        const FleetController& ctl = sim.Controllers()[std::size_t(i)];
        SCOPED_TRACE(SimFaultName(ctl.fault));
        EXPECT_EQ(FormFleet->ListView1->topLevelItem(i)->text(1), ToQString(ObjectList.Get(i)->Name));
        if (ctl.fault == TSimFault::None) {
            EXPECT_TRUE(State(i).startsWith(ToQString("прочитано, "_w) +
                                            QString::number(ctl.document.size()) + ToQString(" байт, "_w)))
                << State(i).toStdString();
            EXPECT_EQ(TempDir::ReadFile(ConfigurationFile(ObjectList.Get(i)->Path)), ctl.document);
        } else if (ctl.fault == TSimFault::Error) {
            EXPECT_EQ(State(i), QStringLiteral("HTTP/1.1 500 Internal Server Error"));
        }
    }

    // Sorted by state, the failures come first.
    FormFleet->ListView1->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_FALSE(State(0).startsWith(ToQString("прочитано"_w)));
    EXPECT_FALSE(State(1).startsWith(ToQString("прочитано"_w)));
    EXPECT_TRUE(State(2).startsWith(ToQString("прочитано"_w)));

    ClickNameCaption(main);  // the same click sorts again once the operation has ended
    EXPECT_NE(main.SortAscending, ascending);

    FormFleet->ButtonCancel->click();  // "Закрыть"
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormFleet, nullptr);
}

TEST_F(FleetFromMainWindow, CancelEndsTheCheckAndFreesTheRegister) {
    FleetSimOptions o = District(12);
    o.silent = 12;
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);

    Trigger(main, "mFleetCheck");
    ASSERT_NE(FormFleet, nullptr);
    EXPECT_EQ(FormFleet->windowTitle(), ToQString("Проверка связи"_w));
    // A second start while one runs brings the same window forward.
    TFormFleet* first = FormFleet;
    Trigger(main, "mFleetRead");
    EXPECT_EQ(FormFleet, first);

    FormFleet->ButtonCancel->click();
    WaitForEnd();
    EXPECT_TRUE(RegisterOpen(main));
    EXPECT_EQ(FormFleet->LabelCounts->text(),
              ToQString("Отменено. На связи 0 из 12, с ошибкой: 0, не выполнено: 12"_w));
    // The bar used to stand full after a cancel: it shows the share done.
    EXPECT_EQ(FormFleet->ProgressBar1->value(), 0);
    EXPECT_EQ(State(11), ToQString("отменено"_w));
}

TEST_F(FleetFromMainWindow, TheSettingsFileCapsTheExchangesAtOnce) {
    WriteIni("[Fleet]\r\nMaxConnections=1\r\n");
    FleetSimOptions o = District(3);
    o.silent = 3;  // the first holds the only slot until the cancel
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);

    Trigger(main, "mFleetCheck");
    while (State(0) != ToQString("соединение ..."_w)) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 10; ++i) {  // a few more turns: a second exchange would have started by now
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    EXPECT_EQ(State(1), ToQString("ожидает"_w));
    EXPECT_EQ(State(2), ToQString("ожидает"_w));
    FormFleet->close();  // closing cancels and waits for the worker
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormFleet, nullptr);
    EXPECT_TRUE(RegisterOpen(main));
}

// The fleet window goes with the main window; its unlock used to reach the main
// window's menus after they were freed.
TEST_F(FleetFromMainWindow, ClosingTheMainWindowEndsARunningOperation) {
    FleetSimOptions o = District(4);
    o.silent = 4;
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);
    Trigger(main, "mFleetRead");
    ASSERT_NE(FormFleet, nullptr);
    Stop();
    EXPECT_EQ(FormFleet, nullptr);
}

TEST_F(FleetFromMainWindow, AnEmptyRegisterIsSaidSo) {
    TFormZorenMain& main = Start();
    QString seen;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            for (QLabel* l : modal->findChildren<QLabel*>()) seen += l->text();
            modal->close();
        }
    });
    Trigger(main, "mFleetRead");
    EXPECT_TRUE(seen.contains(ToQString("В реестре нет контроллеров"_w))) << seen.toStdString();
    EXPECT_EQ(FormFleet, nullptr);
}

}  // namespace
