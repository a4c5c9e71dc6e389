/*
 * Opens the group edit window and the staged write window, at most one of each; while one exists,
 * a second call only brings it forward. Both windows receive a copy of every registry controller,
 * plus the chosen one as the preselection when there is one. The global pointers are cleared when
 * their window is destroyed. The write window's Started and Ended signals switch the register lock
 * through the caller's callback and pin the history version count.
 */
#include "bulk/BulkCommands.h"

#include "bulk/TFormBulkEdit.h"
#include "bulk/TFormBulkWrite.h"
#include "dialogs/MessageDialogs.h"
#include "fleet/FleetCommands.h"
#include "fleet/FleetProgress.h"
#include "fleet/TFormFleet.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

TFormBulkEdit* FormBulkEdit = nullptr;
TFormBulkWrite* FormBulkWrite = nullptr;

namespace {

// Copies each registry object by value, so the window works on a snapshot of the register. An
// empty register shows a message and returns false, and then no window opens. selected ends up
// with at most one element.
bool Controllers(QWidget* main, const ZOREN_OBJECT* chosen, std::vector<ZOREN_OBJECT>& all,
                 std::vector<ZOREN_OBJECT>& selected) {
    if (ObjectList.Count() == 0) {
        ShowInfoMessage(main, "В реестре нет контроллеров"_w, "Внимание"_w);
        return false;
    }
    all.reserve(std::size_t(ObjectList.Count()));
    for (int i = 0; i < ObjectList.Count(); ++i) all.push_back(*ObjectList.Get(i));
    if (chosen) selected.push_back(*chosen);
    return true;
}

// showNormal restores a minimized window before it is raised and activated.
void Raise(QWidget* w) {
    w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

void StartBulkEdit(QWidget* main, const ZOREN_OBJECT* chosen) {
    if (FormBulkEdit) {
        Raise(FormBulkEdit);
        return;
    }
    std::vector<ZOREN_OBJECT> all, selected;
    if (!Controllers(main, chosen, all, selected)) return;
    auto* window = new TFormBulkEdit(main, std::move(all), std::move(selected));
    FormBulkEdit = window;
    // The check leaves the pointer alone when it already names some other window.
    QObject::connect(window, &QObject::destroyed, [window] {
        if (FormBulkEdit == window) FormBulkEdit = nullptr;
    });
    window->show();
}

void StartBulkWrite(QWidget* main, const ZOREN_OBJECT* chosen,
                    std::function<void(bool locked)> lockRegister) {
    if (FormBulkWrite) {
        Raise(FormBulkWrite);
        return;
    }
    std::vector<ZOREN_OBJECT> all, selected;
    if (!Controllers(main, chosen, all, selected)) return;
    auto* window =
        new TFormBulkWrite(main, std::move(all), std::move(selected), FleetConnectionsSetting(IniFile.get()));
    FormBulkWrite = window;
    // Using main as the context runs the lambda in main's thread, and Qt drops the connection once
    // main is destroyed. lockRegister is captured by value and may be empty, hence the test before
    // each call.
    QObject::connect(window, &TFormBulkWrite::Started, main, [lockRegister] {
        if (lockRegister) lockRegister(true);
        // Writes are kept in the history from the engine's thread.
        PinHistoryMaxVersions(HistoryMaxVersions());
    });
    QObject::connect(window, &TFormBulkWrite::Ended, main, [lockRegister] {
        // A whole-register read still running keeps its own lock and pin.
        if (FormFleet && FormFleet->Running()) return;
        if (lockRegister) lockRegister(false);
        // Passes 0 in place of the count pinned at Started.
        PinHistoryMaxVersions(0);
    });
    QObject::connect(window, &QObject::destroyed, [window] {
        if (FormBulkWrite == window) FormBulkWrite = nullptr;
    });
    window->show();
}
