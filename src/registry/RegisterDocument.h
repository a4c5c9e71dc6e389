// The register as a JSON document, for export and import: a UTF-8 object
// {"controllers": [{"Name": ..., "Ip": ..., "Path": ..., "Comment": ...,
// "MqttId": n, "MqttIndex": n, "Login": ..., "Password": ...}, ...]} with the
// settings file's key names; the credentials only when asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/ZOREN_OBJECT.h"

class ZOREN_OBJECT_LIST;

// Appends 1251 text as a JSON string in UTF-8, quoted and escaped.
void AppendJsonString(std::string& out, std::string_view text1251);

// The document of the whole list, in register order, ending in a line feed.
// Texts are turned from 1251 into UTF-8; "Login" and "Password" are written
// only when withCredentials is set.
std::string RegisterToJson(const ZOREN_OBJECT_LIST& list, bool withCredentials);

// One record of an imported document. Credentials the document leaves out are
// empty optionals, so that a replaced record keeps its own.
struct TImportedRecord {
    ZOREN_OBJECT fields;  // Login and Password unused
    std::optional<std::string> Login;
    std::optional<std::string> Password;
};

// The longest text an import takes for the field key: the editor's 255 for
// "Name", else what still fits the field's line of the settings file.
std::size_t MaxImportedText(std::string_view key);
inline constexpr std::size_t kMaxNameLength = 255;

// Reads a document made by RegisterToJson (texts UTF-8, turned into 1251).
// False with error set when the JSON reader refuses it (its own message),
// when the root is not an object with a "controllers" array, or when a field
// breaks the controller editor's rules, so that it would not come back from
// the settings file as it is: a text that is not a string, is longer than
// MaxImportedText or holds a NUL byte or a line break, a number that is not an
// integer of 32 bits. That error names the record (from 1) and the field, and
// errorAt, when given, receives the offset of the field's value in the
// document (npos when it cannot be told); no record is given then. Trailing
// blanks of the name, address and comment are dropped, as the settings file
// drops them. Elements that are not objects are skipped; "Path" is read but
// never taken over.
bool ParseRegisterJson(std::string_view document, std::vector<TImportedRecord>& records, std::string& error,
                       std::size_t* errorAt = nullptr);

struct TRegisterImport {
    std::vector<std::string> added;     // names appended to the register
    std::vector<std::string> replaced;  // names whose record was overwritten
    std::vector<std::string> skipped;   // names another record holds
    std::vector<std::string> invalid;   // names the rule refuses in any register (blank ones)
    // Replaced records whose new name's folder existed already, so their old folder
    // (with its mqtt.json and history) stayed where it was: "<new folder> <- <old folder>".
    std::vector<std::string> folderKept;
};

// Merges the records into the list, in document order: a record whose name is
// free by the register's own rule (IsNameFree) is appended; a taken name is
// skipped, or with replace overwrites the record that holds it; a name the
// rule refuses even in an empty register (a blank one) is never taken. Every added or replaced record gets
// the folder the controller editor gives it, dataFolder + "Objects/" + FolderName(Name), and that folder is
// created; a stored "Path" is not taken over, since it belongs to the machine that exported it. A replaced
// record whose folder changes takes its old folder along as the editor does (MoveControllerFolder).
TRegisterImport ImportRecords(ZOREN_OBJECT_LIST& list, const std::vector<TImportedRecord>& records,
                              bool replace, std::string_view dataFolder);

// The record whose name the rule says `name` collides with: an exact match
// first, otherwise the one record that alone makes the name taken; null when
// the name is free or the holder is not unique.
ZOREN_OBJECT* FindNameHolder(const ZOREN_OBJECT_LIST& list, std::string_view name);
