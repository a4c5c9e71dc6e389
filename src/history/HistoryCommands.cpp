/*
 * Carries out the history commands for one controller: opening its history window, comparing its
 * mqtt.json with the document fetched from it, and sending history faults to a label. Each modal
 * form is owned by a unique_ptr. A global pointer (FormHistory or FormDiff) refers to the form
 * only while exec runs. Every failure ends the command with an error message before any window
 * opens.
 */
#include "history/HistoryCommands.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <string>

#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigFetch.h"
#include "exchange/ConfigTransfer.h"
#include "history/HistoryRecording.h"
#include "history/TFormDiff.h"
#include "history/TFormHistory.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT.h"

void ShowConfigurationHistory(QWidget* owner, const ZOREN_OBJECT& controller) {
    if (std::string error; !CheckConfigurationFolder(controller, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    // The global pointer is cleared after exec returns and before the unique_ptr destroys the
    // form.
    auto form = std::make_unique<TFormHistory>(owner, controller);
    FormHistory = form.get();
    form->exec();
    FormHistory = nullptr;
}

void CompareWithController(QWidget* owner, const ZOREN_OBJECT& controller) {
    if (std::string error; !CheckConfigurationFolder(controller, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    // The working folder is created before the file is checked, so a missing mqtt.json still ends
    // with the error that names it.
    fs1251::CreateDirs(controller.Path);
    const std::string file = ConfigurationFile(controller.Path);
    if (!fs1251::FileExists(file)) {
        ShowErrorMessage(owner, std::string("Нет файла: "_w) + file, "Ошибка"_w);
        return;
    }
    std::string local, error;
    if (!fs1251::ReadWholeFile(file, local, error)) {
        ShowErrorMessage(owner, file + ": " + error, "Ошибка"_w);
        return;
    }
    // The controller is asked only after the local file has been read, so a missing or unreadable
    // file never leads to a request.
    THttpResult reply = FetchConfigurationPainted(controller);
    if (!reply) {
        ShowErrorMessage(owner, reply.error, "Ошибка"_w);
        return;
    }
    auto form = std::make_unique<TFormDiff>(owner);
    FormDiff = form.get();
    form->setWindowTitle(QString::fromUtf8("Сравнение с контроллером: ") + ToQString(controller.Name));
    // Old side the controller, new side the file: the view reads as what a write would change.
    form->ShowDiff(std::string("Контроллер "_w) + controller.Ip, std::move(reply.body),
                   std::string("Файл "_w) + file, std::move(local));
    form->exec();
    FormDiff = nullptr;
}

void ShowHistoryFaultsIn(QLabel* panel) {
    QPointer<QLabel> target(panel);
    // The handler holds a QPointer, so a deleted label is caught both when the fault arrives and
    // when a queued call runs.
    SetHistoryFaultHandler([target](const std::string& text) {
        if (!target) return;
        // Queued when a fault comes from another thread (a whole-register transfer).
        QMetaObject::invokeMethod(
            target.data(),
            [target, shown = ToQString(text)] {
                if (target) target->setText(shown);
            },
            Qt::AutoConnection);
    });
}
