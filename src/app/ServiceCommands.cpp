// The "Сервис" menu and the context menu's tail: commands beyond the register's own.
// Each capability adds its group here; the specified menus above stay as they are.
#include <QMenu>

#include "app/RegisterCommands.h"
#include "app/TFormZorenMain.h"
#include "dialogs/WindowText.h"
#include "fleet/FleetCommands.h"
#include "history/HistoryCommands.h"
#include "registry/ZOREN_OBJECT_LIST.h"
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

    // Whole-register operations.
    mService->addSeparator();
    mService
        ->addAction(ToQString("Прочитать все конфигурации ..."_w), this,
                    [this] { StartFleetOperation(this, TFleetMode::Read); })
        ->setObjectName(QStringLiteral("mFleetRead"));
    mService
        ->addAction(ToQString("Проверить связь ..."_w), this,
                    [this] { StartFleetOperation(this, TFleetMode::Check); })
        ->setObjectName(QStringLiteral("mFleetCheck"));

    // Register export and import.
    mService->addSeparator();
    mService->addAction(ToQString("Экспорт реестра ..."_w), this, [this] { ExportRegisterClick(*this); });
    mService->addAction(ToQString("Импорт реестра ..."_w), this, [this] { ImportRegisterClick(*this); });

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
}
