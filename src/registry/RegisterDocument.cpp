#include "registry/RegisterDocument.h"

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

std::optional<std::string> OptionalText(const TJSONValue& node, std::string_view key) {
    if (!node.FindByName(key)) return std::nullopt;
    return Text(node, key);
}

}  // namespace

std::string RegisterToJson(const ZOREN_OBJECT_LIST& list, bool withCredentials) {
    std::string out = "{\n  \"controllers\": [";
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& r = *list.Get(i);
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        AppendMember(out, "Name", r.Name);
        AppendMember(out, "Ip", r.Ip);
        AppendMember(out, "Path", r.Path);
        AppendMember(out, "Comment", r.Comment);
        out += "      \"MqttId\": " + std::to_string(r.MqttId) + ",\n";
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

bool ParseRegisterJson(std::string_view document, std::vector<TImportedRecord>& records, std::string& error) {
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
        if (node.ValueType != TJSONValueType::jtObject) continue;
        TImportedRecord r;
        r.fields.Name = Text(node, "Name");
        r.fields.Ip = Text(node, "Ip");
        r.fields.Path = Text(node, "Path");
        r.fields.Comment = Text(node, "Comment");
        r.fields.MqttId = node.DefValue("MqttId", std::int32_t(0));
        r.fields.MqttIndex = node.DefValue("MqttIndex", std::int32_t(0));
        r.Login = OptionalText(node, "Login");
        r.Password = OptionalText(node, "Password");
        records.push_back(std::move(r));
    }
    return true;
}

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
    const ZOREN_OBJECT_LIST empty;
    for (const TImportedRecord& in : records) {
        ZOREN_OBJECT* target = nullptr;
        if (!empty.IsNameFree(in.fields.Name, nullptr)) {
            result.invalid.push_back(in.fields.Name);
            continue;
        }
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
        target->Path = std::string(dataFolder) + "Objects/" + FolderName(target->Name);
        fs1251::CreateDirs(target->Path);
    }
    return result;
}
