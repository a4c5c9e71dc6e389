// diff and history: the controller's current document against mqtt.json, and
// the versions the history keeps, for the command line.
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigFetch.h"
#include "history/ConfigHistory.h"
#include "history/UnifiedDiff.h"
#include "platform/Cp1251.h"
#include "platform/HttpClient.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// The one argument both commands take, plus the flags they allow.
bool ParseName(const cli::Args& args, std::string_view command, bool allowJson, std::string& name, bool& json,
               int& status) {
    // Takes exactly one operand as the controller name. --json is accepted only when allowJson is
    // set; any other option word, or a second operand, is a usage error with status set. A name
    // starting with - can be given after --.
    bool haveName = false;
    bool ended = false;
    for (const std::string& a : args) {
        const bool option = cli::IsOptionWord(a, ended);
        // The -- itself is skipped, since IsOptionWord has already marked every later word as an
        // operand.
        if (option && a == "--") {
            continue;
        } else if (option && allowJson && a == "--json") {
            json = true;
        } else if (option) {
            status = cli::UsageError(command, std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
            return false;
        } else if (!haveName) {
            // The name stays as typed, in UTF-8; FindController converts it later.
            name = a;
            haveName = true;
        } else {
            status = cli::UsageError(command, std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
            return false;
        }
    }
    if (haveName) return true;
    status = cli::UsageError(command, "укажите имя контроллера"_w);
    return false;
}

// Longest reply line shown in the table; the whole reply is in --json.
constexpr std::size_t kReplyShownMax = 100;

std::string FirstLine(std::string_view text) {
    std::string line(text.substr(0, text.find_first_of("\r\n")));
    // Cuts by bytes: a 150-byte first line keeps its first 100 bytes and gets " ..." appended.
    if (line.size() > kReplyShownMax) line = line.substr(0, kReplyShownMax) + " ...";
    return line;
}

// Fixed keys for the JSON Source field; a value missing from the switch gives an empty key.
std::string_view SourceKey(THistorySource source) {
    switch (source) {
        case THistorySource::Found:
            return "found";
        case THistorySource::Read:
            return "read";
        case THistorySource::Save:
            return "save";
        case THistorySource::Restore:
            return "restore";
        case THistorySource::Write:
            return "write";
        case THistorySource::Bulk:
            return "bulk";
    }
    return {};
}

// The diff's own note lines are 1251; the documents' lines around them are UTF-8 here.
std::string DiffNotesToUtf8(std::string_view text) {
    const std::string note = std::string(kNoFinalLineBreak) + "\n";
    const std::string noteUtf8 = Cp1251ToUtf8(note);
    std::string out;
    out.reserve(text.size());
    // Splits on \n and keeps each line's terminator. Only a line equal to the 1251
    // no-final-line-break note is replaced with its UTF-8 form; every other line is already UTF-8
    // and passes unchanged.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(at, end - at);
        out += line == note ? std::string_view(noteUtf8) : line;
        at = end;
    }
    return out;
}

}  // namespace

int DiffCommand(const cli::Args& args) {
    std::string name;
    bool json = false;
    int status = cli::kUsage;
    if (!ParseName(args, "diff", false, name, json, status)) return status;

    // Diff only reads, so FindDataFolder is used and nothing in the data folder is created.
    cli::FindDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    const ZOREN_OBJECT* controller = cli::FindController(list, name);
    if (!controller || !cli::HasControllerFolder(*controller)) return cli::kFailure;
    const std::string file = ConfigurationFile(controller->Path);
    std::string local;
    if (!cli::ReadInputFile(file, local)) return cli::kFailure;
    // The local file is read first, so a missing file fails before any request is sent to the
    // controller.
    const THttpResult reply = FetchConfiguration(*controller);
    if (!reply) {
        cli::Err(reply.error);
        return cli::kFailure;
    }
    // The controller's document is the old side: the diff reads as what a write would change.
    // Each side is decoded by itself, so a UTF-8 document and a 1251 one both print readable.
    const std::string text =
        UnifiedDiff(Cp1251ToUtf8(controller->Name + ": " + ConfigurationUrl(controller->Ip)), Cp1251ToUtf8(file),
                    TextBytesToUtf8(reply.body), TextBytesToUtf8(local));
    // An empty diff means the decoded texts agree. Identical bytes succeed, while texts that
    // differ only in encoding print a note and fail.
    if (text.empty()) {
        if (reply.body == local) return cli::kSuccess;
        cli::Out("Тексты совпадают, различается только кодировка"_w);
        return cli::kFailure;
    }
    cli::OutBytes(DiffNotesToUtf8(text));
    // Any difference returns kFailure, so a script can tell from the exit status whether a write
    // would change the controller.
    return cli::kFailure;
}

int HistoryCommand(const cli::Args& args) {
    std::string name;
    bool json = false;
    int status = cli::kUsage;
    if (!ParseName(args, "history", true, name, json, status)) return status;

    cli::FindDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    const ZOREN_OBJECT* controller = cli::FindController(list, name);
    if (!controller || !cli::HasControllerFolder(*controller)) return cli::kFailure;
    const TConfigHistory history(controller->Path);
    const std::vector<THistoryVersion> versions = history.Versions();

    // Only write versions have a stored reply. For any other version the reply is empty; a failed
    // read is reported on standard error. The result is returned as 1251 text and is used by both
    // the JSON and the table output.
    auto replyOf = [&history](const THistoryVersion& v) {
        std::string reply, error;
        if (v.Source == THistorySource::Write && !history.ReadReply(v, reply, error))
            cli::Err(history.Folder() + "/" + v.Name + ": " + error);
        return TextBytesTo1251(reply);
    };

    if (json) {
        // The JSON is assembled by hand and written as raw bytes; Time and TimeUtc give the same
        // instant in local time and in UTC.
        std::string out = "{\n  \"versions\": [";
        for (std::size_t i = 0; i < versions.size(); ++i) {
            const THistoryVersion& v = versions[i];
            out += i == 0 ? "\n    {" : ",\n    {";
            out += "\"Time\": ";
            AppendJsonString(out, FormatLocalTime(v.TimeMs));
            out += ", \"TimeUtc\": ";
            AppendJsonString(out, FormatUtcTime(v.TimeMs));
            out += ", \"Source\": \"" + std::string(SourceKey(v.Source)) + "\", \"Text\": ";
            AppendJsonString(out, HistorySourceText(v.Source, v.Accepted));
            out += ", \"Size\": " + std::to_string(v.Size);
            // Accepted and Reply appear only for write versions.
            if (v.Source == THistorySource::Write) {
                out += std::string(", \"Accepted\": ") + (v.Accepted ? "true" : "false") + ", \"Reply\": ";
                AppendJsonString(out, replyOf(v));
            }
            out += ", \"File\": ";
            AppendJsonString(out, history.Folder() + "/" + v.Name);
            out += "}";
        }
        // An empty list closes as [] on the same line.
        out += versions.empty() ? "]\n}\n" : "\n  ]\n}\n";
        cli::OutBytes(out);
        return cli::kSuccess;
    }
    // With no versions, the history folder is named so the user can see where it was looked for,
    // and the command still succeeds.
    if (versions.empty()) {
        cli::Out(std::string("Версий нет: "_w) + history.Folder());
        return cli::kSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({std::string("Время"_w), std::string("Что сделано"_w), std::string("Размер, байт"_w),
                    std::string("Ответ контроллера"_w)});
    for (const THistoryVersion& v : versions)
        rows.push_back({FormatLocalTime(v.TimeMs), HistorySourceText(v.Source, v.Accepted),
                        std::to_string(v.Size), FirstLine(replyOf(v))});
    // Only the size column is right-aligned.
    cli::PrintTable(rows, {false, false, true, false});
    return cli::kSuccess;
}
