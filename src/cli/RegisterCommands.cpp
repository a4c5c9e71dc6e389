// export and import: the register as a JSON document, and such a document
// merged into the register under the register's lock.
#include <string>

#include "cli/CliSupport.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "storage/RegisterLock.h"
#include "storage/TFastIniFile.h"

// Writes the register as JSON, without passwords unless --with-passwords is given. With no -o the
// document goes to standard output as bytes; otherwise it goes to the named file.
int ExportCommand(const cli::Args& args) {
    bool withPasswords = false;
    std::string output;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool option = cli::IsOptionWord(a, ended);
        if (option && a == "--") {
            continue;
        } else if (option && a == "--with-passwords") {
            withPasswords = true;
        } else if (option && (a == "-o" || a == "--output")) {
            // A trailing -o with no word after it is a usage error, not an empty file name that
            // would send the document to standard output.
            if (i + 1 >= args.size()) return cli::UsageError("export", "-o ждёт имя файла"_w);
            // The pre-increment consumes the file name, so the loop never parses it as an
            // argument. A later -o replaces an earlier one.
            output = Utf8ToCp1251(args[++i]);
        } else {
            return cli::UsageError("export", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
        }
    }
    cli::FindDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    const std::string document = RegisterToJson(list, withPasswords);
    if (output.empty()) {
        cli::OutBytes(document);
        return cli::kSuccess;
    }
    std::string error;
    // Credentials are readable by their owner only, as in the settings file.
    if (!fs1251::WriteFileAtomic(output, document, error, withPasswords ? 0600 : 0644)) {
        cli::Err(output + ": " + error);
        return cli::kFailure;
    }
    return cli::kSuccess;
}

// Takes exactly one file and an optional --replace. The whole document is parsed before the lock
// is taken, so a malformed file fails without touching the lock or the settings file.
int ImportCommand(const cli::Args& args) {
    bool replace = false;
    std::string file;
    bool ended = false;
    for (const std::string& a : args) {
        const bool option = cli::IsOptionWord(a, ended);
        if (option && a == "--")
            continue;
        else if (option && a == "--replace")
            replace = true;
        else if (option)
            return cli::UsageError("import", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        else if (file.empty())
            file = Utf8ToCp1251(a);
        else
            return cli::UsageError("import", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
    }
    if (file.empty()) return cli::UsageError("import", "укажите файл"_w);

    std::string document, error;
    if (!cli::ReadInputFile(file, document)) return cli::kFailure;
    std::vector<TImportedRecord> records;
    // Stays npos unless the parser reports a byte offset, and that choice decides which of the two
    // reports below is used.
    std::size_t faultAt = std::string::npos;
    if (!ParseRegisterJson(document, records, error, &faultAt)) {
        // A field the register cannot keep names its line; a reader's fault names its own position.
        if (faultAt != std::string::npos)
            cli::ReportFaultAt(file, document, faultAt, error);
        else
            cli::ReportReaderFault(file, document, error);
        return cli::kFailure;
    }

    cli::OpenDataFolder();
    // Held until the settings file is written, so no window saves over this import.
    TRegisterLock lock;
    // An empty error from TryAcquire is read as the window holding the lock, and the fixed message
    // is shown. Any other text is reported as it stands.
    if (!lock.TryAcquire(DataFolder, error)) {
        cli::Err(error.empty()
                     ? std::string("Реестр открыт в окне программы: импорт возможен, когда оно закрыто"_w)
                     : error);
        return cli::kFailure;
    }
    TFastIniFile ini(cli::SettingsFile());
    if (ini.Failed) {
        // Saving over a file that could not be read would drop the register in it.
        cli::Err(std::string("Не удалось прочитать файл настроек: "_w) + cli::SettingsFile());
        return cli::kFailure;
    }
    ZOREN_OBJECT_LIST list;
    list.Load(ini);
    const TRegisterImport result = ImportRecords(list, records, replace, DataFolder);
    // The settings file is written only when a record was added or replaced. A run that only
    // skipped names leaves the file untouched.
    if (!result.added.empty() || !result.replaced.empty()) {
        list.Save(ini);
        if (!ini.Save()) {
            ini.Modified = false;  // nothing more to try at destruction
            cli::Err(std::string("Не удалось записать файл настроек: "_w) + cli::SettingsFile());
            return cli::kFailure;
        }
    }
    for (const std::string& name : result.added) cli::Out(std::string("Добавлен: "_w) + name);
    for (const std::string& name : result.replaced) cli::Out(std::string("Заменён: "_w) + name);
    for (const std::string& name : result.skipped) cli::Err(std::string("Пропущен, имя занято: "_w) + name);
    for (const std::string& folders : result.folderKept)
        cli::Err(std::string("Каталог уже есть, прежний оставлен на месте: "_w) + folders);
    for (const std::string& name : result.invalid)
        cli::Err(std::string("Пропущен, недопустимое имя: \""_w) + name + "\"");
    // The skipped count joins name clashes and invalid names, e.g. 2 clashes and 1 invalid name
    // print 3. Kept folders are reported but not counted, and the command succeeds even when every
    // record was skipped.
    cli::Out(std::string("Добавлено: "_w) + std::to_string(result.added.size()) +
             std::string(", заменено: "_w) + std::to_string(result.replaced.size()) +
             std::string(", пропущено: "_w) + std::to_string(result.skipped.size() + result.invalid.size()));
    return cli::kSuccess;
}
