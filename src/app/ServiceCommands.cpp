// The "Сервис" menu and the context menu's tail: commands beyond the register's own.
// Each capability adds its group here; the specified menus above stay as they are.
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include "app/RegisterCommands.h"
#include "app/TFormZorenMain.h"
#include "dialogs/WindowText.h"
#include "fleet/FleetCommands.h"
#include "history/HistoryCommands.h"
#include "registry/ZOREN_OBJECT_LIST.h"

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
        for (QAction* a : {mAdd, mEdit, mDelete, pmUp, pmDown}) a->setEnabled(!locked);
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

    // Register export and import.
    mService->addSeparator();
    mService->addAction(ToQString("Экспорт реестра ..."_w), this, [this] { ExportRegisterClick(*this); });
    mService->addAction(ToQString("Импорт реестра ..."_w), this, [this] { ImportRegisterClick(*this); });
}
