// The register's import keeps to the controller editor's rules, so whatever it
// takes comes back from the settings file exactly as it was taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

// The faulty record is always second, after a valid one, so each message must name record 2 and
// the whole document must still be refused.
std::string Doc(const std::string& recordMembers) {
    return "{\"controllers\": [\n  {\"Name\": \"first\"},\n  {" + recordMembers + "}\n]}";
}

// A Comment of 1,016 "x" and "MqttId=7" reloaded with MqttId 7; an 800-character password
// reloaded empty; "Z\0one" and "Z\0two" reloaded as two controllers "Z" sharing one folder;
// CR/LF in a name became blanks; a number beyond 32 bits was stored as 1215752191.
TEST(RegisterImport, FieldsTheSettingsFileCannotKeepAreRefusedNamingRecordAndField) {
    // error is the expected message in UTF-8, and an empty one skips the message check. valueStart
    // is the text the reported offset must point at.
    struct Case {
        std::string members, error, valueStart;
    } cases[] = {
        {"\"Name\": \"B\", \"Comment\": \"" + std::string(1016, 'x') + "MqttId=7\"",
         "запись 2 «B», поле Comment: длиннее 1016 знаков", "\"xxx"},
        {"\"Name\": \"B\", \"Password\": \"" + std::string(800, 'p') + "\"",
         "запись 2 «B», поле Password: длиннее 759 знаков", "\"ppp"},
        {"\"Name\": \"Z" + std::string(1, '\0') + "one\"", "запись 2 «Z?one», поле Name: содержит символ с кодом 0 "
                                      "(перевод строки или нулевой байт)", "\"Z"},
        {"\"Name\": \"Дом\\r\\n1\"", "запись 2 «Дом??1», поле Name: содержит символ с кодом 13 "
                                     "(перевод строки или нулевой байт)", "\"Дом"},
        {"\"Name\": \"" + std::string(256, 'n') + "\"", "", "\"nnn"},
        {"\"Name\": \"B\", \"MqttId\": 12345678901", "запись 2 «B», поле MqttId: не помещается в 32 бита "
                                                    "(от -2147483648 до 2147483647)", "12345678901"},
        {"\"Name\": \"B\", \"MqttIndex\": -2147483649", "запись 2 «B», поле MqttIndex: не помещается в 32 бита "
                                                       "(от -2147483648 до 2147483647)", "-2147483649"},
        {"\"Name\": \"B\", \"MqttId\": \"12\"", "запись 2 «B», поле MqttId: не целое число", "\"12\""},
        {"\"Name\": \"B\", \"MqttId\": 1.5", "запись 2 «B», поле MqttId: не целое число", "1.5"},
        {"\"Name\": \"B\",\n   \"Ip\": 10", "запись 2 «B», поле Ip: не строка", "10"},
        {"\"Login\": [\"a\"], \"Name\": \"B\"", "запись 2 «B», поле Login: не строка", "[\"a\"]"},
    };
    for (const Case& c : cases) {
        const std::string document = Doc(c.members);
        std::vector<TImportedRecord> records;
        std::string error;
        std::size_t at = 0;
        EXPECT_FALSE(ParseRegisterJson(document, records, error, &at)) << c.members.substr(0, 60);
        // A refused document adds nothing, not even the valid first record.
        EXPECT_TRUE(records.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(Cp1251ToUtf8(error), c.error);
        }
        // at is a byte offset into the UTF-8 document. It must land on the value itself: the
        // opening quote of a string, the first digit or minus sign of a number, or the bracket of
        // an array.
        ASSERT_LT(at, document.size()) << c.members.substr(0, 60);
        EXPECT_EQ(document.substr(at, c.valueStart.size()), c.valueStart) << Cp1251ToUtf8(error);
    }
}

// What the import takes at the edges of the rules (longest texts, the ends of the
// 32-bit range, trailing blanks, every 1251 byte) is what the next load reads.
TEST(RegisterImport, WhatIsAcceptedComesBackFromTheSettingsFileExactly) {
    // Quote and backslash are left out so the name needs no escapes, and bytes below 0x20 are left
    // out because names refuse them.
    std::string every;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != '"' && b != '\\') every += char(b);
    std::string everyUtf8 = Cp1251ToUtf8(every);
    // Each field sits exactly at its limit: Name 255, Comment 1016, Login 762, and Password 759
    // counting its two leading blanks. The ids sit at the two ends of the 32-bit range. The last
    // record shows that 7.0 counts as a whole number.
    const std::string document =
        "{\"controllers\": [{\"Name\": \"" + std::string(255, 'N') + "\", \"Ip\": \"" +
        std::string(MaxStoredText("Ip"), '1') + "\", \"Comment\": \"" + std::string(1016, 'x') +
        "\", \"MqttId\": -2147483648, \"MqttIndex\": 2147483647, \"Login\": \"" + std::string(762, 'l') +
        "\", \"Password\": \"  " + std::string(757, 'p') + "\"},"
        " {\"Name\": \"Дом 1  \", \"Comment\": \"   \", \"Ip\": \" 10.0.0.1 \", \"Password\": \"\\t \\\" \"},"
        " {\"Name\": \"" + everyUtf8 + "\", \"Comment\": \"tab\\tx\", \"MqttId\": 7.0}]}";
    std::vector<TImportedRecord> records;
    std::string error;
    ASSERT_TRUE(ParseRegisterJson(document, records, error)) << Cp1251ToUtf8(error);
    TempDir dir;
    const std::string data = fs1251::ModelPath(dir.Path()) + "/";
    ZOREN_OBJECT_LIST list;
    // With false, every record is added as a new controller, as result.added shows.
    const TRegisterImport result = ImportRecords(list, records, false, data);
    ASSERT_EQ(result.added.size(), 3u);
    EXPECT_EQ(list.Get(1)->Name, std::string("Дом 1"_w)) << "trailing blanks go, as the settings file drops them";
    // A comment made only of blanks is stored as empty.
    EXPECT_EQ(list.Get(1)->Comment, "");
    {
        // The inner scope ends the writer before the same file is opened to be read back.
        TFastIniFile ini(data + "ZorEN_MQTT.ini");
        list.Save(ini);
    }
    TFastIniFile ini(data + "ZorEN_MQTT.ini");
    ZOREN_OBJECT_LIST loaded;
    loaded.Load(ini);
    ASSERT_EQ(loaded.Count(), list.Count());
    // Path is compared too, although the import derives it from the data folder rather than from
    // the document.
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT &a = *list.Get(i), &b = *loaded.Get(i);
        EXPECT_EQ(b.Name, a.Name) << i;
        EXPECT_EQ(b.Ip, a.Ip) << i;
        EXPECT_EQ(b.Path, a.Path) << i;
        EXPECT_EQ(b.Comment, a.Comment) << i;
        EXPECT_EQ(b.MqttId, a.MqttId) << i;
        EXPECT_EQ(b.MqttIndex, a.MqttIndex) << i;
        EXPECT_EQ(b.Login, a.Login) << i;
        EXPECT_EQ(b.Password, a.Password) << i;
    }
    EXPECT_EQ(loaded.Get(0)->MqttId, INT32_MIN);
    EXPECT_EQ(loaded.Get(2)->MqttId, 7);
}

// `import --replace` renaming a controller left its mqtt.json and history in the old folder.
TEST(RegisterImport, AReplacedRecordTakesItsFolderAlongUnlessTheNewOneExists) {
    // Both outcomes are checked: the folder moves when the target is free, and it stays where it
    // was when the target already exists.
    for (bool newExists : {false, true}) {
        TempDir dir;
        const std::string data = fs1251::ModelPath(dir.Path()) + "/";
        // The new name differs only by a leading blank and by letter case. Replace still matches
        // it to "Дом 1", and the new folder keeps the leading blank.
        const std::string oldFolder = dir.Path() + "/Objects/Дом 1", newFolder = dir.Path() + "/Objects/ дом 1";
        std::filesystem::create_directories(oldFolder + "/history");
        TempDir::WriteFile(oldFolder + "/mqtt.json", "{}");
        if (newExists) std::filesystem::create_directories(newFolder);
        ZOREN_OBJECT_LIST list;
        ZOREN_OBJECT* r = list.New();
        r->Name = std::string("Дом 1"_w);
        // The record holds its path in the program's form, produced by ModelPath, while the test
        // creates folders through disk paths.
        r->Path = fs1251::ModelPath(oldFolder);
        std::vector<TImportedRecord> records;
        std::string error;
        ASSERT_TRUE(ParseRegisterJson("{\"controllers\": [{\"Name\": \" дом 1\"}]}", records, error));
        const TRegisterImport result = ImportRecords(list, records, true, data);
        ASSERT_EQ(result.replaced.size(), 1u);
        EXPECT_EQ(list.Get(0)->Path, fs1251::ModelPath(newFolder));
        // Exactly one of the two folders ends up holding mqtt.json, depending on whether the move
        // happened.
        EXPECT_EQ(std::filesystem::exists(newFolder + "/mqtt.json"), !newExists);
        EXPECT_EQ(std::filesystem::exists(oldFolder + "/mqtt.json"), newExists);
        // folderKept lists a record only when its old folder had to stay behind.
        EXPECT_EQ(result.folderKept.size(), newExists ? 1u : 0u);
    }
}

}  // namespace
