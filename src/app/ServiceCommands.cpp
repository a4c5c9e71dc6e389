// The "Сервис" menu and the context menu's tail: commands beyond the register's own.
// Each capability adds its group here; the specified menus above stay as they are.
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include "app/RegisterCommands.h"
#include "app/TFormCheckRegister.h"
#include "app/TFormZorenMain.h"
#include "bulk/BulkCommands.h"
#include "dialogs/WindowText.h"
#include "fleet/FleetCommands.h"
#include "history/HistoryCommands.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "report/TFormReport.h"
#include "watch/gui/TFormWatch.h"

void TFormZorenMain::BuildServiceCommands() {
    // Items for the selected controller also go to the context menu, after one separator.
    bool popupSeparated = false;
    auto forSelected = [&](QAction* action) {
        if (!popupSeparated) PopupMenu1->addSeparator();
        popupSeparated = true;
        PopupMenu1->addAction(action);
    };

    // History and compare.
    ShowHistoryFaultsIn(StatusBar1Panels[1]);
    QAction* mHistory = mService->addAction(ToQString("История конфигураций ..."_w));
    mHistory->setObjectName(QStringLiteral("mHistory"));
    connect(mHistory, &QAction::triggered, this, [this] {
        if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow()))
            ShowConfigurationHistory(this, *object);
    });
    forSelected(mHistory);
    QAction* mCompare = mService->addAction(ToQString("Сравнить с контроллером ..."_w));
    mCompare->setObjectName(QStringLiteral("mCompare"));
    connect(mCompare, &QAction::triggered, this, [this] {
        if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) CompareWithController(this, *object);
    });
    forSelected(mCompare);

    // Whole-register operations. The commands that change the register are off
    // while one runs, so its rows keep matching the register (sorting counts: it
    // reorders the table).
    auto lockRegister = [this](bool locked) {
        // A read-only window (another one holds the register) keeps them off.
        for (QAction* a : {mAdd, mEdit, mDelete, pmUp, pmDown}) a->setEnabled(!locked && MaySaveRegister);
        ListView1->header()->setSectionsClickable(!locked);
    };
    mService->addSeparator();
    mService
        ->addAction(ToQString("Прочитать все конфигурации ..."_w), this,
                    [this, lockRegister] { StartFleetOperation(this, TFleetMode::Read, lockRegister); })
        ->setObjectName(QStringLiteral("mFleetRead"));
    mService
        ->addAction(ToQString("Проверить связь ..."_w), this,
                    [this, lockRegister] { StartFleetOperation(this, TFleetMode::Check, lockRegister); })
        ->setObjectName(QStringLiteral("mFleetCheck"));

    // The check of every controller's local configuration, the rules across them included.
    mService
        ->addAction(ToQString("Проверить все конфигурации ..."_w), this,
                    [this] { ShowRegisterCheck(this, ObjectList); })
        ->setObjectName(QStringLiteral("mCheckAll"));

    // Group edit and staged write of many controllers.
    mService->addSeparator();
    mService
        ->addAction(ToQString("Изменить во всех ..."_w), this,
                    [this] { StartBulkEdit(this, ObjectList.Get(SelectedRow())); })
        ->setObjectName(QStringLiteral("mBulkEdit"));
    mService
        ->addAction(
            ToQString("Записать все конфигурации ..."_w), this,
            [this, lockRegister] { StartBulkWrite(this, ObjectList.Get(SelectedRow()), lockRegister); })
        ->setObjectName(QStringLiteral("mBulkWrite"));

    // Watching the broker.
    mService->addSeparator();
    QAction* mWatch = mService->addAction(ToQString("Наблюдать за брокером ..."_w));
    mWatch->setObjectName(QStringLiteral("mWatchBroker"));
    connect(mWatch, &QAction::triggered, this, [this] {
        if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) ShowBrokerWatch(this, *object);
    });
    forSelected(mWatch);
    QAction* mVerify = mService->addAction(ToQString("Проверить публикацию"_w));
    mVerify->setObjectName(QStringLiteral("mCheckPublication"));
    connect(mVerify, &QAction::triggered, this, [this] {
        if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) CheckPublication(this, *object);
    });
    forSelected(mVerify);

    // The commissioning report: the selected controller, ticked ones or the whole register.
    mService->addSeparator();
    QAction* mReport = mService->addAction(ToQString("Отчёт о наладке ..."_w));
    mReport->setObjectName(QStringLiteral("mReport"));
    connect(mReport, &QAction::triggered, this,
            [this] { ShowReportDialog(this, ObjectList, ObjectList.Get(SelectedRow())); });
    // The table's menu works on the selected row only, so without one it does nothing.
    QAction* pmReport = new QAction(mReport->text(), this);
    pmReport->setObjectName(QStringLiteral("pmReport"));
    connect(pmReport, &QAction::triggered, this, [this] {
        if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow()))
            ShowReportDialog(this, ObjectList, object);
    });
    forSelected(pmReport);

    // Register export and import.
    mService->addSeparator();
    mService->addAction(ToQString("Экспорт реестра ..."_w), this, [this] { ExportRegisterClick(*this); });
    mService->addAction(ToQString("Импорт реестра ..."_w), this, [this] { ImportRegisterClick(*this); })
        ->setObjectName(QStringLiteral("mImportRegister"));
}
