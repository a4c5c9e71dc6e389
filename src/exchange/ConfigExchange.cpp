// Addresses, file names and the verdict text of the configuration transfer.
#include "exchange/ConfigExchange.h"

#include "history/HistoryRecording.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

std::string ConfigurationUrl(std::string_view ip) {
    std::string url = "http://";
    url += ip;
    url += "/configuration";
    return url;
}

std::string ConfigurationFile(std::string_view folder) {
    std::string file(folder);
    file += "/mqtt.json";
    return file;
}

bool IsConfigurationAccepted(std::string_view reply) { return reply == kConfigurationAccepted; }

std::string WriteVerdictText(std::string_view reply) {
    if (IsConfigurationAccepted(reply)) return std::string("Успешно записано в ЗОРЕН ..."_w);
    // Cut after decoding, so that a cut never splits a UTF-8 character.
    std::string text = IsValidUtf8(reply) ? Utf8ToCp1251(reply) : std::string(reply);
    if (text.size() > kVerdictShownMax) {
        text.resize(kVerdictShownMax);
        text += " ...";
    }
    return text;
}

bool IsConfigurationDocument(std::string_view reply) {
    try {
        TJSONValue root;
        TJSONStream stream(reply);
        root.LoadFromStream(stream, {});
        return root.ValueType == TJSONValueType::jtObject;
    } catch (const std::exception&) {
        return false;
    }
}

bool CheckConfigurationFolder(const ZOREN_OBJECT& controller, std::string& error) {
    if (IsControllerFolderInside(controller.Path, DataFolder)) return true;
    const std::string_view hint = "Откройте его командой \"Изменить ...\" и нажмите OK."_w;
    if (!controller.Path.empty() && controller.Path.front() == '/')
        error = std::string("Каталог контроллера \""_w) + controller.Name + "\" " +
                std::string("лежит вне папки данных: "_w) + controller.Path + "\n" + std::string(hint);
    else if (controller.Path.empty())
        error =
            std::string("Не задан каталог контроллера \""_w) + controller.Name + "\".\n" + std::string(hint);
    else
        error = std::string("Каталог контроллера \""_w) + controller.Name + "\" " +
                std::string("задан не полным путём: "_w) + controller.Path + "\n" + std::string(hint);
    return false;
}

bool StoreReceivedConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                                std::string& error) {
    if (!CheckConfigurationFolder(controller, error)) return false;
    fs1251::CreateDirs(controller.Path);
    KeepConfigurationBeforeReplace(controller);
    const std::string file = ConfigurationFile(controller.Path);
    std::string text;
    if (fs1251::WriteFileAtomic(file, document, text)) {
        RecordConfiguration(controller, THistorySource::Read, document);
        return true;
    }
    // A file fault names the file: the system's text alone does not say which one.
    error = file + ": " + text;
    return false;
}

void NoteSentConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                           const std::string& reply) {
    RecordConfiguration(controller, THistorySource::Write, document, reply, IsConfigurationAccepted(reply));
}
