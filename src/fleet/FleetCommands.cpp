#include "fleet/FleetCommands.h"

#include "dialogs/MessageDialogs.h"
#include "fleet/TFormFleet.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

TFormFleet* FormFleet = nullptr;

void StartFleetOperation(QWidget* main, TFleetMode mode, std::function<void(bool locked)> lockRegister) {
    if (FormFleet && FormFleet->Running()) {
        FormFleet->showNormal();
        FormFleet->raise();
        FormFleet->activateWindow();
        return;
    }
    if (ObjectList.Count() == 0) {
        ShowInfoMessage(main, "В реестре нет контроллеров"_w, "Внимание"_w);
        return;
    }
    std::vector<ZOREN_OBJECT> controllers;
    controllers.reserve(static_cast<std::size_t>(ObjectList.Count()));
    for (int i = 0; i < ObjectList.Count(); ++i) controllers.push_back(*ObjectList.Get(i));
    const int cap = FleetConnectionsSetting(IniFile.get());

    if (FormFleet) FormFleet->close();  // the finished window of an earlier operation
    auto* window = new TFormFleet(main, mode, std::move(controllers), cap);
    FormFleet = window;
    if (lockRegister) lockRegister(true);
    // Reads are kept in the history from the engine's thread.
    PinHistoryMaxVersions(HistoryMaxVersions());
    // Ended comes before any close of the window completes; a window destroyed with
    // the main window sends nothing, and must not touch the main window's half-freed menus.
    QObject::connect(window, &TFormFleet::Ended, main, [lockRegister] {
        if (lockRegister) lockRegister(false);
        PinHistoryMaxVersions(0);
    });
    QObject::connect(window, &QObject::destroyed, [window] {
        if (FormFleet == window) FormFleet = nullptr;
    });
    window->show();
}
