/*
 * Links the configuration transfer to each controller's history. Every read, save and write the
 * transfer reports becomes a version, and the file on disk is kept before it is replaced. A
 * restore writes an old version back. Each call builds a fresh TConfigHistory on the controller's
 * folder, so no history object is shared. Faults go as text to one process-wide handler and fail
 * no command; only RestoreConfigurationVersion returns an error. The version limit comes from the
 * settings document, or from a pinned atomic value for work threads.
 */
#include "history/HistoryRecording.h"

#include <atomic>

#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"

namespace {

// A function-local static, so the handler exists on first use, before any handler is set or fault
// is reported.
std::function<void(const std::string&)>& FaultHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

void Report(const std::string& error) {
    // With no handler set the fault is dropped. Otherwise the handler gets the full fault text,
    // not the bare error.
    if (FaultHandler()) FaultHandler()(HistoryFaultText(error));
}

}  // namespace

namespace {
// Zero means unpinned. The value is atomic because a work thread reads it while the window's
// thread sets it.
std::atomic<int> pinnedMaxVersions = 0;
}

int HistoryMaxVersionsIn(const TFastIniFile& settings) {
    const int n = settings.ReadInteger("History", "MaxVersions", kHistoryDefaultMaxVersions);
    // Zero or a negative value falls back to the default, so MaxVersions=0 gives 100.
    return n >= 1 ? n : kHistoryDefaultMaxVersions;
}

int HistoryMaxVersions() {
    // A nonzero pin wins, so pinned callers never read the settings document. With no pin and no
    // IniFile the default is used.
    if (const int pinned = pinnedMaxVersions.load()) return pinned;
    return IniFile ? HistoryMaxVersionsIn(*IniFile) : kHistoryDefaultMaxVersions;
}

void PinHistoryMaxVersions(int limit) { pinnedMaxVersions = limit; }

void SetHistoryFaultHandler(std::function<void(const std::string&)> handler) {
    FaultHandler() = std::move(handler);
}

std::string HistoryFaultText(std::string_view error) {
    return std::string("История конфигураций не записана: "_w) + std::string(error);
}

void KeepConfigurationBeforeReplace(const ZOREN_OBJECT& controller) {
    TConfigHistory history(controller.Path);
    std::string error;
    // KeepFound is also true when nothing needed keeping, so only real failures are reported.
    if (!history.KeepFound(ConfigurationFile(controller.Path), error)) Report(error);
}

void RecordConfiguration(const ZOREN_OBJECT& controller, THistorySource source, std::string_view document,
                         std::string_view reply, bool accepted) {
    TConfigHistory history(controller.Path);
    std::string error;
    // Pruning follows only a successful Add, so a failed add never deletes old versions.
    if (!history.Add(source, document, reply, accepted, error)) {
        Report(error);
        return;
    }
    history.Prune(HistoryMaxVersions());
}

void InstallHistoryRecording() {
    TConfigurationRecorder recorder;
    recorder.BeforeReplace = KeepConfigurationBeforeReplace;
    recorder.Changed = [](const ZOREN_OBJECT& controller, TConfigurationChange change, std::string_view document,
                          std::string_view reply) {
        // Only a write carries the reply and its acceptance, which IsConfigurationAccepted judges
        // from the reply text. Read and Save keep the document alone.
        switch (change) {
            case TConfigurationChange::Read:
                RecordConfiguration(controller, THistorySource::Read, document);
                break;
            case TConfigurationChange::Save:
                RecordConfiguration(controller, THistorySource::Save, document);
                break;
            case TConfigurationChange::Write:
                RecordConfiguration(controller, THistorySource::Write, document, reply,
                                    IsConfigurationAccepted(reply));
                break;
        }
    };
    SetConfigurationRecorder(recorder);
}

bool RestoreConfigurationVersion(const ZOREN_OBJECT& controller, const THistoryVersion& version,
                                 std::string& error) {
    TConfigHistory history(controller.Path);
    std::string document;
    // The version is read before anything changes, so an unreadable version leaves mqtt.json
    // untouched. Then the current file is kept, so the file being replaced stays in the history.
    if (!history.ReadDocument(version, document, error)) return false;
    KeepConfigurationBeforeReplace(controller);
    fs1251::CreateDirs(controller.Path);
    const std::string file = ConfigurationFile(controller.Path);
    std::string text;
    if (!fs1251::WriteFileAtomic(file, document, text)) {
        error = file + ": " + text;
        return false;
    }
    // Recorded only after the file is written. A failure to record goes to the fault handler, and
    // the restore still returns true.
    RecordConfiguration(controller, THistorySource::Restore, document);
    return true;
}
