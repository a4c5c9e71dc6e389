/*
 * Wraps the register's JSON export and import with dialogs and messages. Export asks for a file,
 * then whether to include credentials, and writes the file atomically. Import is refused in a
 * read-only window. Otherwise it parses the chosen file, adds records without replacing names
 * already present, refreshes the table, saves the settings and reports counts. The Click functions
 * convert dialog paths to the model's 1251 paths before calling the To/From functions.
 */
#include "app/RegisterCommands.h"

#include <QFileDialog>

#include "app/TFormZorenMain.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "platform/FileSystem.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

namespace {

const QString kFilter = QStringLiteral("JSON (*.json);;") + ToQString("Все файлы (*)"_w);

std::string NamesList(const std::vector<std::string>& names) {
    std::string text;
    // Each name goes on a line of its own, below the count it follows.
    for (const std::string& n : names) text += "\n" + n;
    return text;
}

}  // namespace

void ExportRegisterClick(TFormZorenMain& window) {
    const QString chosen = QFileDialog::getSaveFileName(
        &window, ToQString("Экспорт реестра"_w),
        QString::fromStdString(fs1251::NativePath(DataFolder + "ZorEN_MQTT.json")), kFilter);
    if (chosen.isEmpty()) return;
    // Asked only after a file was chosen, so a cancelled dialog asks nothing.
    const bool withCredentials = AskConfirmation(
        &window, "Сохранить в файле также логины и пароли контроллеров?"_w, "Экспорт реестра"_w);
    ExportRegisterTo(window, fs1251::ModelPath(chosen.toStdString()), withCredentials);
}

void ExportRegisterTo(TFormZorenMain& window, const std::string& file, bool withCredentials) {
    std::string error;
    // Credentials stay readable by their owner only, as in the settings file.
    if (!fs1251::WriteFileAtomic(file, RegisterToJson(ObjectList, withCredentials), error,
                                 withCredentials ? 0600 : 0644)) {
        ShowErrorMessage(&window, file + ": " + error, "Ошибка"_w);
        return;
    }
    ShowInfoMessage(&window, std::string("Реестр сохранён в файл: "_w) + file, "Внимание"_w);
}

void ImportRegisterClick(TFormZorenMain& window) {
    // A window that may not save the register must not change it either.
    if (!window.MaySaveRegister) {
        ShowErrorMessage(&window, "Реестр открыт в другом окне программы: импорт в этом окне невозможен"_w,
                         "Ошибка"_w);
        return;
    }
    const QString chosen =
        QFileDialog::getOpenFileName(&window, ToQString("Импорт реестра"_w),
                                     QString::fromStdString(fs1251::NativePath(DataFolder)), kFilter);
    if (chosen.isEmpty()) return;
    ImportRegisterFrom(window, fs1251::ModelPath(chosen.toStdString()));
}

void ImportRegisterFrom(TFormZorenMain& window, const std::string& file) {
    std::string document, error;
    std::vector<TImportedRecord> records;
    // A read failure and a parse failure are reported alike, as the path and the error; nothing is
    // imported.
    if (!fs1251::ReadWholeFile(file, document, error) || !ParseRegisterJson(document, records, error)) {
        ShowErrorMessage(&window, file + ": " + error, "Ошибка"_w);
        return;
    }
    // false: records whose name is already taken are skipped, not replaced, and listed under the
    // skipped count.
    const TRegisterImport result = ImportRecords(ObjectList, records, false, DataFolder);
    // The table is refilled and the settings saved at once, so the imported controllers are on
    // disk before the report is shown.
    window.FillList();
    window.SaveSettingsNow();
    std::string text = std::string("Добавлено контроллеров: "_w) + std::to_string(result.added.size());
    if (!result.skipped.empty())
        text += std::string("\nПропущено, имя занято: "_w) + std::to_string(result.skipped.size()) +
                NamesList(result.skipped);
    if (!result.invalid.empty())
        text += std::string("\nПропущено, недопустимое имя: "_w) + std::to_string(result.invalid.size());
    ShowInfoMessage(&window, text, "Внимание"_w);
}
