// Addresses, file names and the verdict text of the configuration transfer.
#include "exchange/ConfigExchange.h"

#include <filesystem>

#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

namespace {

// Both pointers start null, so the wrappers below do nothing until SetConfigurationRecorder is
// called.
TConfigurationRecorder recorder;

void BeforeReplace(const ZOREN_OBJECT& controller) {
    if (recorder.BeforeReplace) recorder.BeforeReplace(controller);
}

void Changed(const ZOREN_OBJECT& controller, TConfigurationChange change, std::string_view document,
             std::string_view reply = {}) {
    if (recorder.Changed) recorder.Changed(controller, change, document, reply);
}

// Paths from a file dialog and from the register may differ in "//" or "./".
bool SameFile(std::string_view a, std::string_view b) {
    namespace fs = std::filesystem;
    // lexically_normal rewrites only the text of the paths and does not consult the disk, so
    // "dir//mqtt.json" and "dir/./mqtt.json" match, while a link to the file does not.
    return fs::path(fs1251::NativePath(a)).lexically_normal() ==
           fs::path(fs1251::NativePath(b)).lexically_normal();
}

}  // namespace

void SetConfigurationRecorder(const TConfigurationRecorder& r) { recorder = r; }

std::string ConfigurationUrl(std::string_view ip) {
    std::string url = "http://";
    url += ip;
    url += "/configuration";
    return url;
}

// Any difference, including a missing "\r\n", counts as a rejection.
bool IsConfigurationAccepted(std::string_view reply) { return reply == kConfigurationAccepted; }

std::string WriteVerdictText(std::string_view reply) {
    if (IsConfigurationAccepted(reply)) return std::string("Успешно записано в ЗОРЕН ..."_w);
    // Cut after decoding, so that a cut never splits a UTF-8 character.
    std::string text = IsValidUtf8(reply) ? Utf8ToCp1251(reply) : std::string(reply);
    // The limit counts 1251 bytes, one per character, so a 5000-character reply becomes its first
    // 4096 characters plus " ...".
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
        // A reply that parses but is an array, string or number is refused, as is one whose parse
        // throws.
        return root.ValueType == TJSONValueType::jtObject;
    } catch (const std::exception&) {
        return false;
    }
}

bool StoreReceivedConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                                std::string& error) {
    // The folder is checked before it is created, so a rejected path gets no directories.
    if (!CheckConfigurationFolder(controller, error)) return false;
    fs1251::CreateDirs(controller.Path);
    // Called before the write, so the recorder can still take the old file.
    BeforeReplace(controller);
    const std::string file = ConfigurationFile(controller.Path);
    std::string text;
    // On failure, text holds the system's message; error is set only on that path.
    if (fs1251::WriteFileAtomic(file, document, text)) {
        Changed(controller, TConfigurationChange::Read, document);
        return true;
    }
    // A file fault names the file: the system's text alone does not say which one.
    error = file + ": " + text;
    return false;
}

void NoteSentConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                           const std::string& reply) {
    Changed(controller, TConfigurationChange::Write, document, reply);
}

bool SaveConfigurationText(const ZOREN_OBJECT* controller, const std::string& path, std::string_view bytes,
                           std::string& error) {
    // The recorder is told only for the controller's own mqtt.json; with a null controller or
    // another path, the bytes are just written.
    const bool kept = controller && SameFile(path, ConfigurationFile(controller->Path));
    if (kept) BeforeReplace(*controller);
    // Unlike StoreReceivedConfiguration, error is passed on as the writer sets it, without the
    // file name in front.
    if (!fs1251::WriteFileAtomic(path, bytes, error)) return false;
    if (kept) Changed(*controller, TConfigurationChange::Save, bytes);
    return true;
}
