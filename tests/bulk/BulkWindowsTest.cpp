// The group commands from the main window against a district of 200 simulated
// controllers: preview with the compare views, apply, the write's first stage
// and its pause, the threshold, retry, rollback, CSV, and the register locked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <chrono>
#include <thread>

#include "FleetSim.h"
#include "bulk/BulkCommands.h"
#include "bulk/TFormBulkEdit.h"
#include "bulk/TFormBulkWrite.h"
#include "dialogs/WindowText.h"
#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "history/TFormDiff.h"
#include "support/MainWindowRun.h"
#include "support/ModalAnswerer.h"

namespace {

// Fixture that drives the bulk windows through the real main window; each test calls StartOver
// once with a running simulator before touching any form.
class BulkFromMainWindow : public MainWindowRun {
protected:
    // Builds the register from the simulator, reads every controller's document, and only then
    // copies the controllers into ObjectList in register order. As a result, ObjectList.Get(i) is
    // reg[i] and each controller already has a local configuration file.
    TFormZorenMain& StartOver(FleetSimulator& sim) {
        TFormZorenMain& main = Start();
        std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, Home().Path() + "/ZorEN_MQTT");
        // Ids run 1000..1199 for a district of 200, so the {MqttId} template later gives
        // controller 0 "zoren/1000/status" and controller 199 "zoren/1199/status".
        for (std::size_t i = 0; i < reg.size(); ++i) reg[i].MqttId = int(1000 + i);
        // The documents as "read all" leaves them.
        TFleetProgress progress(TFleetMode::Read, reg);
        TFleetRun run(TFleetMode::Read, reg, 16);
        // The read must finish with every controller succeeded; otherwise later tests would edit
        // files that do not exist.
        Drain(run, progress);
        EXPECT_EQ(progress.Succeeded(), reg.size());
        for (const ZOREN_OBJECT& c : reg) *ObjectList.New() = c;
        main.FillList();
        return main;
    }
    // The action is looked up by object name among mService's children. A failed ASSERT here
    // returns only from Trigger, so callers check the resulting form pointer themselves.
    void Trigger(TFormZorenMain& main, const char* name) {
        QAction* action = main.mService->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    template <typename Done>
    static void Pump(Done done) {
        while (!done()) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The preview list is two levels deep: top-level items are groups with a count in their
    // caption, and their children are controllers.
    static QTreeWidgetItem* Group(QTreeWidget* list, int index) { return list->topLevelItem(index); }
};

TEST_F(BulkFromMainWindow, PreviewShowsTheDiffsAndApplyKeepsEachFileInTheHistory) {
    FleetSimulator sim(District(200));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);
    // Breaking controller 7's file splits the preview into 199 changes and 1 unparsable document.
    TempDir::WriteFile(ConfigurationFile(ObjectList.Get(7)->Path), "{ broken");

    Trigger(main, "mBulkEdit");
    ASSERT_NE(FormBulkEdit, nullptr);
    TFormBulkEdit& w = *FormBulkEdit;
    w.EditPath->setText(QStringLiteral("mqtt/willTopic"));
    // The value is JSON text, so the quotes are part of it; {MqttId} is expanded separately for
    // each controller.
    w.EditValue->setText(QStringLiteral("\"zoren/{MqttId}/status\""));
    w.ButtonPreview->click();

    // Listed apart: what changes, then what cannot be edited.
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(Group(w.ListView1, 0)->text(0), ToQString("Изменятся (199)"_w));
    EXPECT_EQ(Group(w.ListView1, 1)->text(0), ToQString("Документ не разбирается (1)"_w));
    EXPECT_EQ(Group(w.ListView1, 1)->child(0)->text(1), ToQString(ObjectList.Get(7)->Name));
    // The first change is shown at once; three selected rows show three compare views.
    ASSERT_EQ(w.Diffs().size(), 1u);
    // Controller 7 sits later in the list, so children 0..2 of the change group are controllers
    // 0..2 and the third compare view belongs to ObjectList.Get(2).
    for (int i = 0; i < 3; ++i) Group(w.ListView1, 0)->child(i)->setSelected(true);
    ASSERT_EQ(w.Diffs().size(), 3u);
    const TFormDiff* third = w.Diffs()[2];
    EXPECT_EQ(third->ChangeCount(), 1);
    EXPECT_EQ(third->LabelNew->text(),
              ToQString("Стало: "_w) + ToQString(ObjectList.Get(2)->Name) + ToQString(": после изменения"_w));
    EXPECT_TRUE(w.ButtonApply->isEnabled());
    // The old topic must still be in controller 0's file after preview.
    EXPECT_NE(TempDir::ReadFile(ConfigurationFile(ObjectList.Get(0)->Path)).find("zoren/1024/1/status"),
              std::string::npos)
        << "the preview writes nothing";

    // Answers the result message box that apply shows, and records its text for the check below.
    ModalAnswerer answer;
    answer.Then(ModalAnswerer::ClickButton(QStringLiteral("OK")));
    w.ButtonApply->click();
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].texts.join(QLatin1Char('|')), ToQString("Изменено файлов: 199"_w));
    EXPECT_FALSE(w.ButtonApply->isEnabled());
    // Checks the first and the last controller. Each file must hold its own expanded topic, and
    // the newest history version must be marked as coming from a bulk edit.
    for (int i : {0, 199}) {
        const ZOREN_OBJECT& c = *ObjectList.Get(i);
        EXPECT_NE(TempDir::ReadFile(ConfigurationFile(c.Path))
                      .find("\"zoren/" + std::to_string(1000 + i) + "/status\""),
                  std::string::npos);
        EXPECT_EQ(TConfigHistory(c.Path).Versions().front().Source, THistorySource::Bulk);
    }
    w.close();
}

TEST_F(BulkFromMainWindow, StagedWritePausesStopsAtTheThresholdRetriesAndRollsBack) {
    FleetSimOptions o = District(200);
    // The simulator refuses 30 writes; the 170 accepted rows at the end are 200 less these 30.
    o.writeRefused = 30;
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);
    // The controllers' bytes are captured before any write so that rollback can be compared
    // against them.
    std::vector<std::string> original;
    for (int i = 0; i < 200; ++i) original.push_back(sim.StoredDocument(std::size_t(i)));
    // A changed document for each controller.
    for (int i = 0; i < 200; ++i) {
        const std::string file = ConfigurationFile(ObjectList.Get(i)->Path);
        TempDir::WriteFile(
            file, ApplyJsonEdit(TempDir::ReadFile(file), {TJsonEditOp::Set, "mqtt/port", "1884"}).Text);
    }

    Trigger(main, "mBulkWrite");
    ASSERT_NE(FormBulkWrite, nullptr);
    TFormBulkWrite& w = *FormBulkWrite;
    // A first stage of 1 writes one controller and then pauses, which is why sim.Writes() is 1 at
    // the pause.
    w.SpinFirst->setValue(1);
    // 10% of 200 allows 20 failures, so the 21st stops the run.
    w.EditThreshold->setText(QStringLiteral("10%"));
    w.ButtonStart->click();
    EXPECT_TRUE(w.Running());
    EXPECT_FALSE(main.mAdd->isEnabled()) << "the register is locked while writing";
    // Waiting for either pause or end means a run that never pauses fails the ASSERT below instead
    // of hanging.
    Pump([&] { return w.Paused() || !w.Running(); });
    ASSERT_TRUE(w.Paused());
    EXPECT_TRUE(w.ButtonContinue->isVisible());
    EXPECT_EQ(sim.Writes(), 1u);
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(3), ToQString("принята"_w));
    w.ButtonContinueClick();
    Pump([&] { return !w.Running(); });

    // 20 failures are allowed of 200; the 21st stops the run.
    const TBulkWriteProgress& p = *w.Progress();
    EXPECT_GT(p.FailureCount(), 20u);
    EXPECT_GT(p.Count(TBulkWriteState::NotStarted), 0u);
    EXPECT_TRUE(
        w.LabelCounts->text().startsWith(ToQString("Остановлено: отказов больше порога (20). Принято "_w)))
        << w.LabelCounts->text().toStdString();
    EXPECT_TRUE(main.mAdd->isEnabled());
    const std::size_t failed = p.FailedRows().size();
    const std::size_t row = p.FailedRows()[0];
    // Column 4 of a failed row shows that row's refusal text from the simulator, trimmed.
    EXPECT_EQ(w.ListView1->topLevelItem(int(row))->text(4),
              QString::fromStdString(FleetSimulator::RefusalText(row)).trimmed());

    // The rows as CSV: a header and one line per row.
    TempDir out;
    ASSERT_TRUE(w.SaveCsv(QString::fromStdString(out / "run.csv")));
    const std::string csv = TempDir::ReadFile(out / "run.csv");
    // The file starts with a UTF-8 byte-order mark, uses semicolon separators and CRLF line ends;
    // 201 newlines are the header plus 200 rows.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFКонтроллер;Адрес;Состояние;Ответ контроллера\r\n"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 201);

    // Retry: only the failed rows go again.
    const std::size_t writes = sim.Writes();
    // No first stage and a 100% threshold let the retry run to the end. The list then holds only
    // the failed rows, and the write count grows by exactly that number.
    w.SpinFirst->setValue(0);
    w.EditThreshold->setText(QStringLiteral("100%"));
    w.ButtonRetry->click();
    Pump([&] { return !w.Running(); });
    EXPECT_EQ(w.ListView1->topLevelItemCount(), int(failed));
    EXPECT_EQ(sim.Writes(), writes + failed);

    // Back to the start: a new full run, then rollback of its rows restores the controllers' bytes.
    w.ButtonStart->click();
    Pump([&] { return !w.Running(); });
    ASSERT_TRUE(w.ButtonRollback->isEnabled());
    ModalAnswerer answer;
    answer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
    w.ButtonRollback->click();
    Pump([&] { return !w.Running(); });
    EXPECT_EQ(w.Progress()->Count(TBulkWriteState::Accepted), 170u);
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(sim.StoredDocument(i), original[i]) << i;
    w.close();
}

TEST_F(BulkFromMainWindow, ClosingAtThePauseEndsTheRunAndFreesTheRegister) {
    // Twenty controllers with a first stage of 2: the run pauses after two writes.
    FleetSimulator sim(District(20));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    TFormZorenMain& main = StartOver(sim);
    Trigger(main, "mBulkWrite");
    ASSERT_NE(FormBulkWrite, nullptr);
    FormBulkWrite->SpinFirst->setValue(2);
    FormBulkWrite->ButtonStart->click();
    Pump([] { return FormBulkWrite->Paused(); });
    EXPECT_FALSE(main.mAdd->isEnabled());
    // Closing at the pause must destroy the form (FormBulkWrite becomes null), unlock the register
    // and write nothing more.
    FormBulkWrite->close();
    Pump([] { return FormBulkWrite == nullptr; });
    EXPECT_TRUE(main.mAdd->isEnabled());
    EXPECT_EQ(sim.Writes(), 2u) << "nothing beyond the first stage";
}

}  // namespace
