// Addresses, file names and the verdict text of the configuration transfer.
#include "exchange/ConfigExchange.h"

#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"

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
    if (reply.size() > kVerdictShownMax) return std::string(reply.substr(0, kVerdictShownMax)) + " ...";
    return std::string(reply);
}

bool StoreReceivedConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                                std::string& error) {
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
