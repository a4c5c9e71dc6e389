// The history of one controller's configuration: every document the tool put
// into its mqtt.json or sent to it, kept as one file per version in the folder
// "history" inside the controller's working folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What made a version.
enum class THistorySource { Found, Read, Save, Restore, Write, Bulk };
// Bulk: a group edit of many controllers; its "reply" file holds the edit applied.

struct THistoryVersion {
    std::string Name;      // the version's file name inside the history folder
    long long TimeMs = 0;  // when it was kept: UTC milliseconds since 1970
    int Sequence = 0;      // tells apart versions kept in one millisecond
    THistorySource Source = THistorySource::Found;
    bool Accepted = false;  // a write that the controller answered with the success text
    long long Size = 0;     // bytes of the document
};

// Default number of versions kept per controller.
inline constexpr int kHistoryDefaultMaxVersions = 100;

// The history folder of a controller's working folder.
std::string HistoryFolder(std::string_view controllerFolder);
// The text shown for what made a version (1251).
std::string HistorySourceText(THistorySource source, bool accepted);
// "YYYY-MM-DD hh:mm:ss.mmm" of UTC milliseconds.
std::string FormatUtcTime(long long timeMs);
// The same in the system's local time zone.
std::string FormatLocalTime(long long timeMs);

class TConfigHistory {
public:
    explicit TConfigHistory(std::string controllerFolder);

    // The versions, newest first; empty when there is no history.
    std::vector<THistoryVersion> Versions() const;
    // The bytes of a version's document, or of a write's reply or a group edit's
    // operation (empty for other versions).
    bool ReadDocument(const THistoryVersion& version, std::string& bytes, std::string& error) const;
    bool ReadReply(const THistoryVersion& version, std::string& bytes, std::string& error) const;

    // Keeps a document as the newest version. A document equal to the newest
    // version is not kept again, except by a write, whose reply is new. Each file
    // is written atomically and never over an existing one; a write's reply is
    // written before its document, so a listed write always has its reply.
    // False with error text when the folder or a file cannot be written.
    bool Add(THistorySource source, std::string_view document, std::string_view reply, bool accepted,
             std::string& error);
    // Keeps the file at path, labelled as found on disk, when it exists and
    // differs from the newest version (or there is none). True when nothing needed keeping.
    bool KeepFound(std::string_view path, std::string& error);
    // Deletes the oldest versions beyond maxVersions (at least 1).
    void Prune(int maxVersions);

    const std::string& Folder() const { return folder_; }

    // Test hook: the clock in UTC milliseconds; null for the system clock.
    static long long (*NowMs)();

private:
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};
