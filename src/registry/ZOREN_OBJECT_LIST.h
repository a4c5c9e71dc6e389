// The register of controllers, in table order, with its persistence and the
// naming rules the windows use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry/ZOREN_OBJECT.h"

class TFastIniFile;

// Why a name may not be given to a record.
enum class TNameRefusal {
    None,        // the name may be given
    Blank,       // nothing but blanks
    Taken,       // another record has it, ignoring case and surrounding blanks
    NoFolder,    // it gives an empty folder name (only dots, colons and blanks)
    SameFolder,  // it gives the folder of another record
};

class ZOREN_OBJECT_LIST {
public:
    int Count() const;
    // Null when the position is invalid.
    ZOREN_OBJECT* Get(int position) const;
    // Appends a record with the defaults and returns it.
    ZOREN_OBJECT* New();
    void Delete(int position);
    void Clear();
    void Exchange(int a, int b);
    // Column 2 Name, 3 Ip, 4 MqttId, 5 MqttIndex, 6 Comment; others change nothing.
    void Sort(int column, bool ascending);
    // Whether the name may be given to the record except: CheckName with DataFolder.
    bool IsNameFree(std::string_view name, const ZOREN_OBJECT* except) const;
    // The name check with its reason. Besides a blank or taken name it refuses
    // one whose folder (dataFolder + "Objects/" + FolderName) is another
    // record's: the folder of that record's name or its stored Path, ignoring
    // case; two such records would overwrite each other's mqtt.json. other, when
    // given, receives the record in the way (null when there is none).
    TNameRefusal CheckName(std::string_view name, const ZOREN_OBJECT* except, std::string_view dataFolder,
                           const ZOREN_OBJECT** other = nullptr) const;
    // Position of the record, or -1.
    int IndexOf(const ZOREN_OBJECT* record) const;
    void Load(TFastIniFile& ini);
    void Save(TFastIniFile& ini) const;

private:
    std::vector<std::unique_ptr<ZOREN_OBJECT>> items_;
};

// The application's register.
extern ZOREN_OBJECT_LIST ObjectList;

// The controller folder name derived from a display name: "." and ":" become
// blanks, "\\ / < > * ? \"" and CR, LF become "_"; cut to 255 bytes of UTF-8 (the
// file system's limit) at a character boundary; trailing blanks dropped, so the
// folder's path survives the settings file, which drops them from a value.
std::string FolderName(std::string_view name);
// The longest text the register stores under key whose line still fits the
// settings file's line limit on the way back.
std::size_t MaxStoredText(std::string_view key);
// The same for a credential, which is stored as its Base64 coding.
std::size_t MaxStoredCredential(std::string_view key);
// Whether path is a controller folder the program may use: one level inside
// dataFolder + "Objects/" (any absolute path while dataFolder is empty, as
// before a data folder is chosen).
bool IsControllerFolderInside(std::string_view path, std::string_view dataFolder);

enum class TFolderMove {
    Nothing,       // same folder, no old folder, or one outside the data folder
    Moved,         // the old folder, history included, now has the new name
    TargetExists,  // the new name's folder is there already: the old one stays
    Failed,        // the system refused (error says why); the old one stays
};
// Gives a renamed controller's folder (oldPath, with its mqtt.json and history)
// the new name newPath, when both lie inside dataFolder's Objects, the old one
// exists and the new one does not; never over an existing folder.
TFolderMove MoveControllerFolder(std::string_view oldPath, std::string_view newPath, std::string_view dataFolder,
                                 std::string* error = nullptr);
std::string Base64Encode(std::string_view bytes);
// False when the length is not a multiple of 4.
bool Base64Decode(std::string_view text, std::string& bytes);
