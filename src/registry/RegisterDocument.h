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

// Reads a document made by RegisterToJson (texts UTF-8, turned into 1251).
// False with error set when the JSON reader refuses it (its own message) or
// when the root is not an object with a "controllers" array. Elements that
// are not objects are skipped.
bool ParseRegisterJson(std::string_view document, std::vector<TImportedRecord>& records, std::string& error);

struct TRegisterImport {
    std::vector<std::string> added;     // names appended to the register
    std::vector<std::string> replaced;  // names whose record was overwritten
    std::vector<std::string> skipped;   // names another record holds
    std::vector<std::string> invalid;   // names the rule refuses in any register (blank ones)
};

// Merges the records into the list, in document order: a record whose name is
// free by the register's own rule (IsNameFree) is appended; a taken name is
// skipped, or with replace overwrites the record that holds it; a name the
// rule refuses even in an empty register (a blank one) is never taken. Every added or replaced record gets
// the folder the controller editor gives it, dataFolder + "Objects/" + FolderName(Name), and that folder is
// created; a stored "Path" is not taken over, since it belongs to the machine that exported it.
TRegisterImport ImportRecords(ZOREN_OBJECT_LIST& list, const std::vector<TImportedRecord>& records,
                              bool replace, std::string_view dataFolder);

// The record whose name the rule says `name` collides with: an exact match
// first, otherwise the one record that alone makes the name taken; null when
// the name is free or the holder is not unique.
ZOREN_OBJECT* FindNameHolder(const ZOREN_OBJECT_LIST& list, std::string_view name);
