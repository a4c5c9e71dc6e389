// One small key=value text per record; missing pairs one a line, so the file
// stays readable by hand and by the report without a JSON writer.
#include "history/PublicationRecord.h"

#include <cerrno>
#include <cstdlib>

#include "history/ConfigHistory.h"
#include "platform/FileSystem.h"

namespace {

// Store and search both use this suffix, and only files ending in it are read back as records.
constexpr std::string_view kSuffix = ".publication";

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Parses into a local record and moves it out only on success, so text without a time pair leaves
// the caller's record unchanged. Lines without '=' and unknown keys are skipped. Each missing line
// appends, and each other key overwrites.
bool ParseRecord(std::string_view text, TPublicationRecord& record) {
    TPublicationRecord r;
    bool sawTime = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is still read. A CR from a CR LF file stays at the end
        // of the value.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string value(line.substr(eq + 1));
        if (key == "time") {
            // atoll and atoi give 0 for text that is not a number, yet the time still counts as
            // seen.
            r.TimeMs = std::atoll(value.c_str());
            sawTime = true;
        } else if (key == "version") {
            r.VersionName = value;
        } else if (key == "broker") {
            r.Broker = value;
        } else if (key == "declared") {
            r.Declared = std::atoi(value.c_str());
        } else if (key == "seen") {
            r.Seen = std::atoi(value.c_str());
        } else if (key == "fault") {
            r.Fault = value;
        } else if (key == "missing") {
            r.Missing.push_back(value);
        }
    }
    if (!sawTime) return false;
    record = std::move(r);
    return true;
}

}  // namespace

bool StorePublicationRecord(std::string_view controllerFolder, const TPublicationRecord& record,
                            std::string& error) {
    const std::string folder = HistoryFolder(controllerFolder);
    // The folder is created only when absent. The error text comes from errno as the failed
    // creation left it.
    if (!fs1251::DirectoryExists(folder) && !fs1251::CreateDirs(folder)) {
        error = folder + ": " + fs1251::ErrorText(errno);
        return false;
    }
    std::string stem = record.VersionName;
    // Version "X.json" gives stem "X" and file "X.publication". An empty version with TimeMs 1500
    // gives "check-1500.publication".
    if (EndsWith(stem, ".json")) stem.resize(stem.size() - 5);
    if (stem.empty()) stem = "check-" + std::to_string(record.TimeMs);
    std::string text = "time=" + std::to_string(record.TimeMs) + "\nversion=" + record.VersionName +
                       "\nbroker=" + record.Broker + "\ndeclared=" + std::to_string(record.Declared) +
                       "\nseen=" + std::to_string(record.Seen) + "\n";
    for (const std::string& pair : record.Missing) text += "missing=" + pair + "\n";
    if (!record.Fault.empty()) {
        // Breaks in the fault become spaces, since ParseRecord reads each pair from one line.
        std::string fault = record.Fault;
        for (char& c : fault)
            if (c == '\n' || c == '\r') c = ' ';
        text += "fault=" + fault + "\n";
    }
    // The record is written through WriteFileAtomic with mode 0600.
    return fs1251::WriteFileAtomic(folder + "/" + stem + std::string(kSuffix), text, error, 0600);
}

bool LastPublicationRecord(std::string_view controllerFolder, TPublicationRecord& record) {
    const std::string folder = HistoryFolder(controllerFolder);
    bool found = false;
    // Files that cannot be read or have no time pair are skipped. The newest by TimeMs wins, and
    // on equal times the first listed stays.
    for (const std::string& name : fs1251::ListFiles(folder)) {
        if (!EndsWith(name, kSuffix)) continue;
        std::string bytes, error;
        TPublicationRecord r;
        if (!fs1251::ReadWholeFile(folder + "/" + name, bytes, error) || !ParseRecord(bytes, r)) continue;
        if (!found || r.TimeMs > record.TimeMs) record = std::move(r);
        found = true;
    }
    // record is assigned only when a file qualifies, so on false it keeps what the caller passed
    // in.
    return found;
}
