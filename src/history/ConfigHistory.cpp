// File names carry what the list needs, "<UTC time>-<seq>-<source>.json" with a
// write's reply beside it as ".reply", so the list needs no index file that
// two writers (the window, the command-line tool) could both rewrite.
#include "history/ConfigHistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

// Clock hook: when set, Now uses it instead of the system clock.
long long (*TConfigHistory::NowMs)() = nullptr;

namespace {

constexpr std::string_view kDocumentSuffix = ".json";
constexpr std::string_view kReplySuffix = ".reply";

struct SourceName {
    THistorySource source;
    bool accepted;
    std::string_view token;
};
// Maps each source to its file-name token. Write has two entries, told apart by accepted:
// "write-ok" for an accepted write, "write" otherwise. ParseName matches entries by token text.
// Add matches by source and, for Write only, by accepted.
constexpr SourceName kSourceNames[] = {
    {THistorySource::Found, false, "found"},   {THistorySource::Read, false, "read"},
    {THistorySource::Save, false, "save"},     {THistorySource::Restore, false, "restore"},
    {THistorySource::Write, true, "write-ok"}, {THistorySource::Write, false, "write"},
    {THistorySource::Bulk, false, "bulk"},
};

// Versions that carry a text beside the document: a write's reply, a group edit's operation.
bool HasReplyFile(THistorySource source) { return source == THistorySource::Write || source == THistorySource::Bulk; }

long long Now() {
    if (TConfigHistory::NowMs) return TConfigHistory::NowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Builds the fixed-width UTC prefix "YYYYMMDD-hhmmss-mmm-sss", 23 characters with zero-padded
// fields. For example, 123 ms and sequence 5 end in "-123-005". The width holds for sequences
// 0..999, the range Add uses.
std::string Stamp(long long timeMs, int sequence) {
    const std::time_t seconds = std::time_t(timeMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d-%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(timeMs % 1000), sequence);
    return buf;
}

bool Digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// Callers pass only strings already checked by Digits, at most 4 characters long, so there is no
// sign and no overflow.
int Number(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// Parses "YYYYMMDD-hhmmss-mmm-sss-<source>.json"; false for any other file.
bool ParseName(const std::string& name, THistoryVersion& v) {
    std::string_view s(name);
    if (!s.ends_with(kDocumentSuffix)) return false;
    s.remove_suffix(kDocumentSuffix.size());
    // The 23 stamp characters, a dash and at least one token character make 25.
    if (s.size() < 25) return false;
    // These are the dash positions of the stamp layout. For example, "…-123-005-write-ok" yields
    // the token "write-ok".
    if (s[8] != '-' || s[15] != '-' || s[19] != '-' || s[23] != '-') return false;
    const std::string_view date = s.substr(0, 8), time = s.substr(9, 6), ms = s.substr(16, 3),
                           seq = s.substr(20, 3), token = s.substr(24);
    if (!Digits(date) || !Digits(time) || !Digits(ms) || !Digits(seq)) return false;
    const auto found = std::find_if(std::begin(kSourceNames), std::end(kSourceNames),
                                    [&](const SourceName& n) { return n.token == token; });
    // An unknown token rejects the file, so other .json files in the folder are not listed.
    if (found == std::end(kSourceNames)) return false;
    std::tm utc{};
    utc.tm_year = Number(date.substr(0, 4)) - 1900;
    utc.tm_mon = Number(date.substr(4, 2)) - 1;
    utc.tm_mday = Number(date.substr(6, 2));
    utc.tm_hour = Number(time.substr(0, 2));
    utc.tm_min = Number(time.substr(2, 2));
    utc.tm_sec = Number(time.substr(4, 2));
    v.Name = name;
    // timegm reads the fields as UTC, undoing Stamp's gmtime_r; the milliseconds are added
    // afterwards.
    v.TimeMs = (long long)timegm(&utc) * 1000 + Number(ms);
    v.Sequence = Number(seq);
    v.Source = found->source;
    v.Accepted = found->accepted;
    return true;
}

// Precondition: the name ends in ".json". "X.json" becomes "X.reply".
std::string ReplyName(const std::string& documentName) {
    return documentName.substr(0, documentName.size() - kDocumentSuffix.size()) + std::string(kReplySuffix);
}

}  // namespace

std::string HistoryFolder(std::string_view controllerFolder) {
    return std::string(controllerFolder) + "/history";
}

std::string HistorySourceText(THistorySource source, bool accepted) {
    switch (source) {
        case THistorySource::Found:
            return std::string("Найдена на диске"_w);
        case THistorySource::Read:
            return std::string("Прочитана из контроллера"_w);
        case THistorySource::Save:
            return std::string("Сохранена в редакторе"_w);
        case THistorySource::Restore:
            return std::string("Восстановлена из истории"_w);
        case THistorySource::Write:
            return std::string(accepted ? "Записана в контроллер"_w : "Записана, контроллер не принял"_w);
        case THistorySource::Bulk:
            return std::string("Групповое изменение"_w);
    }
    return {};
}

namespace {
// Both forms share one layout, with milliseconds zero-padded, so 7 ms prints as ".007". Only the
// broken-down time differs between local and UTC.
std::string FormatTime(long long timeMs, bool local) {
    const std::time_t seconds = std::time_t(timeMs / 1000);
    std::tm parts{};
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  int(timeMs % 1000));
    return buf;
}
}  // namespace

std::string FormatUtcTime(long long timeMs) { return FormatTime(timeMs, false); }
std::string FormatLocalTime(long long timeMs) { return FormatTime(timeMs, true); }

TConfigHistory::TConfigHistory(std::string controllerFolder) : folder_(HistoryFolder(controllerFolder)) {}

std::vector<THistoryVersion> TConfigHistory::Versions() const {
    std::vector<THistoryVersion> versions;
    // Reply files do not end in ".json" and fail ParseName, so each version is listed once,
    // through its document.
    for (const std::string& name : fs1251::ListFiles(folder_)) {
        THistoryVersion v;
        if (!ParseName(name, v)) continue;
        v.Size = fs1251::FileSize(Path(name));
        versions.push_back(std::move(v));
    }
    // The fixed-width names sort by time, then by sequence.
    std::sort(versions.begin(), versions.end(),
              [](const THistoryVersion& a, const THistoryVersion& b) { return a.Name > b.Name; });
    return versions;
}

bool TConfigHistory::ReadDocument(const THistoryVersion& version, std::string& bytes,
                                  std::string& error) const {
    if (fs1251::ReadWholeFile(Path(version.Name), bytes, error)) return true;
    error = Path(version.Name) + ": " + error;
    return false;
}

bool TConfigHistory::ReadReply(const THistoryVersion& version, std::string& bytes, std::string& error) const {
    bytes.clear();
    // Sources without a reply file succeed with empty bytes.
    if (!HasReplyFile(version.Source)) return true;
    const std::string file = Path(ReplyName(version.Name));
    if (fs1251::ReadWholeFile(file, bytes, error)) return true;
    error = file + ": " + error;
    return false;
}

bool TConfigHistory::Add(THistorySource source, std::string_view document, std::string_view reply,
                         bool accepted, std::string& error) {
    // A write is always kept: its folder need not be listed (a group write keeps a thousand).
    const std::vector<THistoryVersion> versions =
        source == THistorySource::Write ? std::vector<THistoryVersion>() : Versions();
    // The newest version is compared by size first, then by content. An identical document adds
    // nothing and still succeeds. If reading the newest fails, the check is skipped and the
    // version is written.
    if (!versions.empty() && versions.front().Size == (long long)document.size()) {
        std::string newest, ignored;
        if (ReadDocument(versions.front(), newest, ignored) && newest == document) return true;
    }
    if (!fs1251::CreateDirs(folder_)) {
        error = folder_ + ": " + std::string("не удаётся создать папку"_w);
        return false;
    }
    // For Write, the accepted flag picks between the two Write tokens; every other source takes
    // its single entry.
    const auto token =
        std::find_if(std::begin(kSourceNames), std::end(kSourceNames), [&](const SourceName& n) {
            return n.source == source && (source != THistorySource::Write || n.accepted == accepted);
        });
    const long long now = Now();
    const bool withReply = HasReplyFile(source);
    // Another writer (a second window, zoren-cli) may take the same name at the
    // same moment: each file is published only under a free name, and a taken
    // name moves this version on to the next number.
    for (int seq = 0; seq < 1000; ++seq) {
        // All tries share one millisecond stamp; only the sequence changes.
        const std::string name = Stamp(now, seq) + "-" + std::string(token->token) + std::string(kDocumentSuffix);
        // A sequence is skipped when either of its names is already used, so a document never
        // pairs with another version's reply.
        if (fs1251::PathExists(Path(name)) || fs1251::PathExists(Path(ReplyName(name)))) continue;
        std::string text;
        bool taken = false;
        // The reply is written before the document because Versions lists only documents, so a
        // listed version already has its reply.
        if (withReply && !fs1251::WriteFileNew(Path(ReplyName(name)), reply, text, taken)) {
            if (taken) continue;
            error = Path(ReplyName(name)) + ": " + text;
            return false;
        }
        if (!fs1251::WriteFileNew(Path(name), document, text, taken)) {
            // The reply just written is removed so that a failed document leaves no stray reply. A
            // taken name then moves on to the next sequence.
            if (withReply) fs1251::DeleteFile(Path(ReplyName(name)));
            if (taken) continue;
            error = Path(name) + ": " + text;
            return false;
        }
        return true;
    }
    // Reached only when all 1000 sequences of this millisecond were skipped or taken.
    error = folder_ + ": " + fs1251::ErrorText(EEXIST);
    return false;
}

bool TConfigHistory::KeepFound(std::string_view path, std::string& error) {
    // A missing file leaves nothing to keep, and the call succeeds.
    if (!fs1251::FileExists(path)) return true;
    std::string current;
    if (!fs1251::ReadWholeFile(path, current, error)) {
        error = std::string(path) + ": " + error;
        return false;
    }
    // Goes through Add, so a found file equal to the newest version is not stored twice.
    return Add(THistorySource::Found, current, {}, false, error);
}

void TConfigHistory::Prune(int maxVersions) {
    // A limit below 1 counts as 1, so the newest version survives.
    if (maxVersions < 1) maxVersions = 1;
    const std::vector<THistoryVersion> versions = Versions();
    // Versions come newest first, so indices from maxVersions on are the oldest. For example,
    // keeping 3 of 5 deletes the last 2 together with their reply names.
    for (std::size_t i = std::size_t(maxVersions); i < versions.size(); ++i) {
        fs1251::DeleteFile(Path(versions[i].Name));
        fs1251::DeleteFile(Path(ReplyName(versions[i].Name)));
    }
}
