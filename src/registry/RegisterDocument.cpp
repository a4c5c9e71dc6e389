/*
 * Converts the controller register to and from JSON and merges imported records into it.
 * RegisterToJson writes a fixed layout through AppendJsonString. ParseRegisterJson reads the
 * document with TJSONValue, checks each field by the editor's rules and stops at the first fault.
 * It finds that field's value in the raw text with a small scanner (SkipBlank, SkipValue,
 * MemberValue, RecordAt). ImportRecords then adds, replaces or skips each parsed record by name
 * and moves its folder under the data folder.
 */
#include "registry/RegisterDocument.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/RegisterTexts1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"

void AppendJsonString(std::string& out, std::string_view text1251) {
    out += '"';
    for (const char c : Cp1251ToUtf8(text1251)) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps those high bytes from comparing below 0x20 where char is signed.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

namespace {

void AppendMember(std::string& out, std::string_view key, std::string_view text1251, bool last = false) {
    out += "      \"";
    out += key;
    out += "\": ";
    AppendJsonString(out, text1251);
    out += last ? "\n" : ",\n";
}

std::string Text(const TJSONValue& node, std::string_view key) {
    return Utf8ToCp1251(node.DefValue(key, std::string_view()));
}

// --- where a member's value stands in the document, for a fault's line ---

std::size_t SkipBlank(std::string_view doc, std::size_t at) {
    while (at < doc.size() && (doc[at] == ' ' || doc[at] == '\t' || doc[at] == '\r' || doc[at] == '\n')) ++at;
    return at;
}

// The position after the value starting at `at`; npos when the text is not as expected.
std::size_t SkipValue(std::string_view doc, std::size_t at) {
    if (at >= doc.size()) return std::string_view::npos;
    if (doc[at] == '"') {
        for (++at; at < doc.size(); ++at) {
            if (doc[at] == '\\') ++at;
            else if (doc[at] == '"') return at + 1;
        }
        return std::string_view::npos;
    }
    if (doc[at] == '{' || doc[at] == '[') {
        // Brackets are counted outside strings only; the document has been read whole already.
        int depth = 0;
        for (; at < doc.size(); ++at) {
            const char c = doc[at];
            if (c == '"') {
                at = SkipValue(doc, at);
                if (at == std::string_view::npos) return at;
                // SkipValue returns the byte after the closing quote, so one is taken back for the
                // loop's increment; brackets inside strings are thus never counted.
                --at;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return at + 1;
            }
        }
        return std::string_view::npos;
    }
    while (at < doc.size() && doc[at] != ',' && doc[at] != '}' && doc[at] != ']' && doc[at] != ' ' &&
           doc[at] != '\t' && doc[at] != '\r' && doc[at] != '\n')
        ++at;
    return at;
}

// The start of the value of the object's member named key (written without escapes), or npos.
std::size_t MemberValue(std::string_view doc, std::size_t object, std::string_view key) {
    // Members are walked in order as "name": value, separated by commas. The first one that does
    // not fit this form ends the walk with npos rather than a wrong position.
    std::size_t at = SkipBlank(doc, object);
    if (at >= doc.size() || doc[at] != '{') return std::string_view::npos;
    at = SkipBlank(doc, at + 1);
    while (at < doc.size() && doc[at] == '"') {
        const std::size_t nameEnd = SkipValue(doc, at);
        if (nameEnd == std::string_view::npos) break;
        const std::string_view name = doc.substr(at + 1, nameEnd - at - 2);
        at = SkipBlank(doc, nameEnd);
        if (at >= doc.size() || doc[at] != ':') break;
        const std::size_t value = SkipBlank(doc, at + 1);
        if (name == key) return value;
        at = SkipBlank(doc, SkipValue(doc, value));
        if (at >= doc.size() || doc[at] != ',') break;
        at = SkipBlank(doc, at + 1);
    }
    return std::string_view::npos;
}

// The start of element index of the root's "controllers" array, or npos.
std::size_t RecordAt(std::string_view doc, int index) {
    // index counts every element, objects or not, as ParseRegisterJson's i does, so both name the
    // same element; an array shorter than index + 1 gives npos.
    std::size_t at = MemberValue(doc, 0, "controllers");
    if (at == std::string_view::npos || doc[at] != '[') return std::string_view::npos;
    at = SkipBlank(doc, at + 1);
    for (int i = 0; i < index && at < doc.size(); ++i) {
        at = SkipBlank(doc, SkipValue(doc, at));
        if (at >= doc.size() || doc[at] != ',') return std::string_view::npos;
        at = SkipBlank(doc, at + 1);
    }
    return at < doc.size() ? at : std::string_view::npos;
}

// --- the controller editor's rules for an imported field ---

// Why the text may not be stored in a field taking at most limit bytes, or empty when it may.
// A longer text would not fit its settings line and come back cut, with its tail
// read as a line of its own; a NUL byte would cut it, a line break split it.
std::string TextFault(std::string_view text, std::size_t limit) {
    // Forbidden bytes are checked before the length, so a text that is both too long and holds a
    // line feed is reported for the line feed, as code 10.
    for (const char c : text)
        if (c == '\0' || c == '\r' || c == '\n')
            return std::string("содержит символ с кодом "_w) + std::to_string(static_cast<unsigned char>(c)) +
                   std::string(" (перевод строки или нулевой байт)"_w);
    if (text.size() > limit)
        return std::string("длиннее "_w) + std::to_string(limit) + std::string(" знаков"_w);
    return {};
}

}  // namespace

std::size_t MaxImportedText(std::string_view key) {
    if (key == "Name") return kMaxNameLength;
    if (key == "Login" || key == "Password") return MaxStoredCredential(key);
    return MaxStoredText(key);
}

std::string RegisterToJson(const ZOREN_OBJECT_LIST& list, bool withCredentials) {
    // An empty list gives [] on the key's line. Otherwise each record opens on its own line after
    // a comma, and the array closes on a line of its own.
    std::string out = "{\n  \"controllers\": [";
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& r = *list.Get(i);
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        AppendMember(out, "Name", r.Name);
        AppendMember(out, "Ip", r.Ip);
        AppendMember(out, "Path", r.Path);
        AppendMember(out, "Comment", r.Comment);
        out += "      \"MqttId\": " + std::to_string(r.MqttId) + ",\n";
        // MqttIndex takes the comma only when credentials follow, and Password is then written
        // last without one.
        out += "      \"MqttIndex\": " + std::to_string(r.MqttIndex) + (withCredentials ? ",\n" : "\n");
        if (withCredentials) {
            AppendMember(out, "Login", r.Login);
            AppendMember(out, "Password", r.Password, true);
        }
        out += "    }";
    }
    out += list.Count() ? "\n  ]\n}\n" : "]\n}\n";
    return out;
}

bool ParseRegisterJson(std::string_view document, std::vector<TImportedRecord>& records, std::string& error,
                       std::size_t* errorAt) {
    // Stays npos for a parse error or for a fault the scanner cannot place.
    if (errorAt) *errorAt = std::string_view::npos;
    TJSONValue root;
    try {
        TJSONStream stream(document);
        root.LoadFromStream(stream, "");
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    const TJSONValue* list =
        root.ValueType == TJSONValueType::jtObject ? root.FindByName("controllers") : nullptr;
    if (!list || list->ValueType != TJSONValueType::jtArray) {
        error = "нет списка контроллеров \"controllers\""_w;
        return false;
    }
    if (!RegisterTextsFit1251(*list, error)) return false;
    for (int i = 0; i < list->Count(); ++i) {
        const TJSONValue& node = *list->GetByIndex(i);
        // Elements that are not objects are passed over silently but still advance i, which keeps
        // the record number and RecordAt in step with the array.
        if (node.ValueType != TJSONValueType::jtObject) continue;
        TImportedRecord r;
        std::string_view faultKey;
        std::string fault;
        // A missing member gives nullopt with no fault, and so does every call once fault is set,
        // so only the first fault is kept. On import, a nullopt Login or Password leaves the
        // stored one alone.
        auto text = [&](std::string_view key, bool trimmed) -> std::optional<std::string> {
            const TJSONValue* v = node.FindByName(key);
            if (!v || !fault.empty()) return std::nullopt;
            if (v->ValueType != TJSONValueType::jtString) {
                faultKey = key;
                fault = "не строка"_w;
                return std::nullopt;
            }
            std::string value = Utf8ToCp1251(v->Text.view());
            // The settings file drops a value's trailing blanks when it is read back. A
            // blank name is never stored (it is refused as invalid) and is shown as it came.
            if (trimmed && !(key == "Name" && value.find_first_not_of(' ') == std::string::npos))
                value.erase(value.find_last_not_of(' ') + 1);
            if (std::string why = TextFault(value, MaxImportedText(key)); !why.empty()) {
                faultKey = key;
                fault = std::move(why);
                return std::nullopt;
            }
            return value;
        };
        // A missing member gives 0 with no fault. 3.0 is taken as 3, while 3.5, a string or
        // 2147483648 is a fault.
        auto number = [&](std::string_view key) -> std::int32_t {
            const TJSONValue* v = node.FindByName(key);
            if (!v || !fault.empty()) return 0;
            const double n = v->Number;
            if (v->ValueType != TJSONValueType::jtNumber || n != std::floor(n)) {
                faultKey = key;
                fault = "не целое число"_w;
            } else if (n < double(INT32_MIN) || n > double(INT32_MAX)) {
                faultKey = key;
                fault = "не помещается в 32 бита (от -2147483648 до 2147483647)"_w;
            } else {
                return static_cast<std::int32_t>(n);
            }
            return 0;
        };
        r.fields.Name = text("Name", true).value_or(std::string());
        r.fields.Ip = text("Ip", true).value_or(std::string());
        // Read without the checks, since ImportRecords builds the folder from the name instead.
        r.fields.Path = Text(node, "Path");  // never taken over
        r.fields.Comment = text("Comment", true).value_or(std::string());
        r.fields.MqttId = number("MqttId");
        r.fields.MqttIndex = number("MqttIndex");
        r.Login = text("Login", false);
        r.Password = text("Password", false);
        if (!fault.empty()) {
            // The quoted name is cut to 64 bytes plus "...", and its line breaks and NUL bytes
            // become '?', so even a bad name shows on one line.
            const TJSONValue* name = node.FindByName("Name");
            std::string shown = name && name->ValueType == TJSONValueType::jtString
                                    ? Utf8ToCp1251(name->Text.view())
                                    : std::string();
            if (shown.size() > 64) shown = shown.substr(0, 64) + "...";
            for (char& c : shown)
                if (c == '\0' || c == '\r' || c == '\n') c = '?';
            // Records are numbered from 1 for the reader, and the name part is left out when the
            // name is missing, empty or not a string.
            error = std::string("запись "_w) + std::to_string(i + 1) +
                    (shown.empty() ? std::string() : " \xAB" + shown + "\xBB") +
                    std::string(", поле "_w) + std::string(faultKey) + ": " + fault;
            if (errorAt) {
                const std::size_t record = RecordAt(document, i);
                if (record != std::string_view::npos) *errorAt = MemberValue(document, record, faultKey);
            }
            // Records already collected are dropped, so a failure never yields a partial list.
            records.clear();
            return false;
        }
        records.push_back(std::move(r));
    }
    return true;
}

// An exact match wins, and a free name has no holder. Otherwise the holder is the one record whose
// exclusion makes the name free; two or more such records give null.
ZOREN_OBJECT* FindNameHolder(const ZOREN_OBJECT_LIST& list, std::string_view name) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i)->Name == name) return list.Get(i);
    if (list.IsNameFree(name, nullptr)) return nullptr;
    ZOREN_OBJECT* holder = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        ZOREN_OBJECT* r = list.Get(i);
        if (!list.IsNameFree(name, r)) continue;
        if (holder) return nullptr;
        holder = r;
    }
    return holder;
}

TRegisterImport ImportRecords(ZOREN_OBJECT_LIST& list, const std::vector<TImportedRecord>& records,
                              bool replace, std::string_view dataFolder) {
    TRegisterImport result;
    // An empty list has no records to clash with, so a name it refuses is refused for itself, and
    // the record is listed as invalid.
    const ZOREN_OBJECT_LIST empty;
    for (const TImportedRecord& in : records) {
        ZOREN_OBJECT* target = nullptr;
        if (!empty.IsNameFree(in.fields.Name, nullptr)) {
            result.invalid.push_back(in.fields.Name);
            continue;
        }
        // A free name adds a record. A taken name is replaced only when replace is set, a single
        // holder is found and the name is free once that holder is set aside. Anything else is
        // skipped.
        if (list.IsNameFree(in.fields.Name, nullptr)) {
            target = list.New();
            result.added.push_back(in.fields.Name);
        } else if (replace && (target = FindNameHolder(list, in.fields.Name)) &&
                   list.IsNameFree(in.fields.Name, target)) {
            result.replaced.push_back(in.fields.Name);
        } else {
            result.skipped.push_back(in.fields.Name);
            continue;
        }
        target->Name = in.fields.Name;
        target->Ip = in.fields.Ip;
        target->Comment = in.fields.Comment;
        target->MqttId = in.fields.MqttId;
        target->MqttIndex = in.fields.MqttIndex;
        if (in.Login) target->Login = *in.Login;
        if (in.Password) target->Password = *in.Password;
        // The folder is always rebuilt under Objects/ from the name, so the old Path only tells
        // MoveControllerFolder what to move. When the new folder already exists, both paths are
        // listed in folderKept.
        const std::string oldPath = target->Path;
        target->Path = std::string(dataFolder) + "Objects/" + FolderName(target->Name);
        if (MoveControllerFolder(oldPath, target->Path, dataFolder) == TFolderMove::TargetExists)
            result.folderKept.push_back(target->Path + " <- " + oldPath);
        fs1251::CreateDirs(target->Path);
    }
    return result;
}
