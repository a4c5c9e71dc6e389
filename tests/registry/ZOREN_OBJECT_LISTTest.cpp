/*
 * Checks the controller register, in which ZOREN_OBJECT_LIST holds ZOREN_OBJECT records that Save
 * writes to a TFastIniFile as sections OBJECT0, OBJECT1 and so on, and Load reads back, with Login
 * and Password stored as Base64. Tests build lists with New or the Fill helper, save them to a
 * temporary file or to an ini made with a second argument of true, and load them into a fresh list
 * to compare field by field. Other tests cover FolderName, the name checks IsNameFree and
 * CheckName, Sort by column number, bounds handling in Get, Delete and Exchange, and the Base64
 * codec against RFC 4648 vectors.
 */
#include <gtest/gtest.h>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

// Copies the bytes of a _w literal into a std::string so they can be assigned and concatenated
// like any other field value.
std::string W(std::string_view bytes) { return std::string(bytes); }

std::string Names(const ZOREN_OBJECT_LIST& list) {
    std::string out;
    // Joins names with commas and no blanks, so three records give "a,b,c" and an empty list gives
    // an empty string.
    for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + list.Get(i)->Name;
    return out;
}

std::string Ids(const ZOREN_OBJECT_LIST& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + std::to_string(list.Get(i)->MqttId);
    return out;
}

void Fill(ZOREN_OBJECT_LIST& list, std::initializer_list<const char*> names) {
    // Clears first, so Fill replaces the whole register and record order follows the order of the
    // names.
    list.Clear();
    for (const char* n : names) list.New()->Name = n;
}

std::string FixturePath(const std::string& name) { return std::string(ZOREN_TEST_DATA) + "/ini/" + name; }

}  // namespace

TEST(Registry, CyrillicRegisterSurvivesSaveAndLoad) {
    TempDir dir;
    std::string file = fs1251::ModelPath(dir / "ZorEN_MQTT.ini");
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* a = list.New();
    // The name mixes '.', ':' and '/', which FolderName rewrites, so Path on the next line differs
    // from Name.
    a->Name = W("Дом 1. Секция: А/Б"_w);
    a->Ip = "192.168.0.10:8080";
    a->Path = "/data/Objects/" + FolderName(a->Name);
    a->Comment = W("Щитовая, 2 этаж; ключ у вахтёра = да"_w);
    a->MqttId = -17;
    // 2147483647 is the largest 32-bit int, and it must survive being written as text and parsed
    // back.
    a->MqttIndex = 2147483647;
    a->Login = W("админ"_w);
    a->Password = "p@ss:w=rd";
    ZOREN_OBJECT* b = list.New();
    b->Name = W("ёлка"_w);
    b->Password = "only password";
    list.New()->Name = "Third";
    {
        TFastIniFile ini(file);
        list.Save(ini);
    }
    std::string bytes = TempDir::ReadFile(dir / "ZorEN_MQTT.ini");
    // Only the start of the file is compared byte for byte: keys in this fixed order, CRLF line
    // ends, numbers as decimal text, Login and Password as Base64, and other fields written as
    // they are.
    std::string first = "[OBJECT0]\r\nName=" + a->Name + "\r\nIp=" + a->Ip + "\r\nPath=" + a->Path +
                        "\r\nComment=" + a->Comment +
                        "\r\nMqttId=-17\r\nMqttIndex=2147483647\r\nLogin=" + Base64Encode(a->Login) +
                        "\r\nPassword=cEBzczp3PXJk\r\n[OBJECT1]\r\n";
    EXPECT_EQ(bytes.substr(0, first.size()), first);
    // An empty string is written as an empty value and a zero number as 0, so every key is present
    // even in a sparse record.
    EXPECT_NE(bytes.find("[OBJECT1]\r\nName=" + b->Name +
                         "\r\nIp=\r\nPath=\r\nComment=\r\nMqttId=0\r\nMqttIndex=0\r\n"
                         "Login=\r\nPassword=b29suZAaDFCqd13mTO==\r\n[OBJECT2]\r\n"),
              std::string::npos);

    ZOREN_OBJECT_LIST loaded;
    TFastIniFile ini(file);
    loaded.Load(ini);
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const ZOREN_OBJECT& x = *list.Get(i);
        const ZOREN_OBJECT& y = *loaded.Get(i);
        EXPECT_EQ(y.Name, x.Name) << i;
        EXPECT_EQ(y.Ip, x.Ip) << i;
        EXPECT_EQ(y.Path, x.Path) << i;
        EXPECT_EQ(y.Comment, x.Comment) << i;
        EXPECT_EQ(y.MqttId, x.MqttId) << i;
        EXPECT_EQ(y.MqttIndex, x.MqttIndex) << i;
        EXPECT_EQ(y.Login, x.Login) << i;
        EXPECT_EQ(y.Password, x.Password) << i;
    }
    EXPECT_FALSE(ini.Modified);  // loading writes nothing
}

TEST(Registry, SaveErasesOnlyTheSectionAfterTheLast) {
    TFastIniFile ini("unused", true);
    ZOREN_OBJECT_LIST list;
    Fill(list, {"a", "b", "c", "d", "e"});
    list.Save(ini);
    EXPECT_TRUE(ini.SectionExists("OBJECT4"));

    // Deleting index 1 twice removes "b" and then "c", leaving a,d,e. Saving three records
    // rewrites OBJECT0 to OBJECT2 and erases only OBJECT3.
    list.Delete(1);
    list.Delete(1);
    list.Save(ini);
    EXPECT_TRUE(ini.SectionExists("OBJECT2"));
    EXPECT_FALSE(ini.SectionExists("OBJECT3"));
    EXPECT_TRUE(ini.SectionExists("OBJECT4"));  // left from the longer register, never loaded
    EXPECT_EQ(ini.ReadString("OBJECT1", "Name", ""), "d");

    ZOREN_OBJECT_LIST loaded;
    loaded.Load(ini);
    // Load stops at the missing OBJECT3, so the stale OBJECT4 is never read even though it remains
    // in the ini.
    EXPECT_EQ(Names(loaded), "a,d,e");

    Fill(list, {"x", "y", "z", "w"});
    // Four records overwrite OBJECT0 to OBJECT3 and erase the section at index 4, which is now the
    // stale one.
    list.Save(ini);
    loaded.Load(ini);
    EXPECT_EQ(Names(loaded), "x,y,z,w");
    EXPECT_FALSE(ini.SectionExists("OBJECT4"));  // erased now that the count reached it
    ini.Modified = false;
}

TEST(Registry, LoadStopsAtTheFirstGap) {
    TFastIniFile ini(FixturePath("register_with_gap.ini"));
    ZOREN_OBJECT_LIST list;
    // Load discards this record, so the list holds only what the file gives.
    list.New()->Name = "replaced";
    list.Load(ini);
    // Only the sections before the first missing index are read, which gives two names.
    EXPECT_EQ(Names(list), "First,Second");

    TFastIniFile empty("unused", true);
    // An ini with no sections leaves the list empty.
    list.Load(empty);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Registry, CredentialsLoadEmptyWhenTheyCannotBeDecoded) {
    TFastIniFile ini(FixturePath("register_bad_credentials.ini"));
    ZOREN_OBJECT_LIST list;
    list.Load(ini);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0)->Login, "");     // five characters
    EXPECT_EQ(list.Get(0)->Password, "");  // outside the alphabet
    EXPECT_EQ(list.Get(1)->Login, "a");    // up to the zero byte
    EXPECT_EQ(list.Get(1)->Password, "");
    // A credential that fails to decode does not stop the record's other keys from loading.
    EXPECT_EQ(list.Get(1)->MqttId, 12);
    EXPECT_EQ(list.Get(1)->MqttIndex, 0);
}

TEST(Registry, EmptyLoginWithPasswordKeepsBoth) {
    TFastIniFile ini("unused", true);
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* r = list.New();
    r->Password = "secret";
    list.Save(ini);
    // An empty Login is still written, as an empty value, and Password keeps its own Base64.
    EXPECT_EQ(ini.ReadString("OBJECT0", "Login", "?"), "");
    EXPECT_EQ(ini.ReadString("OBJECT0", "Password", "?"), "c2VjcmV0");
    list.Load(ini);
    EXPECT_EQ(list.Get(0)->Login, "");
    EXPECT_EQ(list.Get(0)->Password, "secret");
    ini.Modified = false;
}

TEST(Registry, LineBreaksInAFieldCannotForgeRecords) {
    // A comment with a line break used to come back as extra keys and sections.
    TempDir dir;
    std::string file = fs1251::ModelPath(dir / "r.ini");
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* r = list.New();
    r->Name = "one";
    // The comment carries CR LF and a section header, so if it were written raw it would split
    // into new ini lines.
    r->Comment = "note\r\n[OBJECT1]\r\nName=forged";
    {
        TFastIniFile ini(file);
        list.Save(ini);
    }
    TFastIniFile ini(file);
    list.Load(ini);
    ASSERT_EQ(list.Count(), 1);
    // CR and LF each come back as one blank, so CRLF becomes two blanks and the text stays on one
    // line.
    EXPECT_EQ(list.Get(0)->Comment, "note  [OBJECT1]  Name=forged");
}

TEST(Registry, BinaryOrEmptySettingsGiveAPartialRegister) {
    TFastIniFile ini(FixturePath("binary_garbage.ini"));
    ZOREN_OBJECT_LIST list;
    list.Load(ini);
    // Only the first record is pinned down, and whatever else the bytes yield is not checked.
    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list.Get(0)->Name, "x");
}

TEST(Registry, LargeRegisterRoundTrips) {
    TempDir dir;
    std::string file = fs1251::ModelPath(dir / "big.ini");
    ZOREN_OBJECT_LIST list;
    for (int i = 0; i < 10000; ++i) {
        ZOREN_OBJECT* r = list.New();
        r->Name = W("Объект "_w) + std::to_string(i);
        r->MqttId = i;
        r->Login = "user" + std::to_string(i);
    }
    {
        TFastIniFile ini(file);
        list.Save(ini);
    }
    TFastIniFile ini(file);
    // Exactly 10000 sections means Save adds nothing beyond the last record.
    EXPECT_EQ(ini.SectionCount(), 10000);
    ZOREN_OBJECT_LIST loaded;
    loaded.Load(ini);
    ASSERT_EQ(loaded.Count(), 10000);
    EXPECT_EQ(loaded.Get(9999)->Name, W("Объект 9999"_w));
    EXPECT_EQ(loaded.Get(9999)->MqttId, 9999);
    EXPECT_EQ(loaded.Get(1234)->Login, "user1234");
}

TEST(Registry, IsNameFreeFoldsCyrillicAndTrims) {
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* home = list.New();
    home->Name = W("Дом 1"_w);
    list.New()->Name = "Office";
    list.New()->Name = " padded ";
    // Candidates are trimmed and compared case-insensitively, Cyrillic included, and a blank
    // candidate is never free. The except argument skips one record, so a record can keep its own
    // name. Stored names are not trimmed, so "padded" does not match " padded ".
    struct Case {
        std::string name;
        const ZOREN_OBJECT* except;
        bool free;
    } cases[] = {
        {W("  дом 1 "_w), nullptr, false},
        {W("  дом 1 "_w), home, true},
        {W("ДОМ 1"_w), nullptr, false},
        {"   ", nullptr, false},
        {"", nullptr, false},
        {"\t\r\n", nullptr, false},
        {"office", nullptr, false},
        {W("Дом 2"_w), nullptr, true},
        {"padded", nullptr, true},  // stored names are not trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.IsNameFree(c.name, c.except), c.free) << "name: '" << c.name << "'";
}

TEST(Registry, FolderNameReplacesForbiddenBytes) {
    // The cases show that '.' and ':' become a blank; '/', '\\', '<', '>', '*', '?', '"', CR and
    // LF become '_'; and '|' stays. Trailing blanks are removed but leading ones kept, so "..."
    // becomes empty.
    struct Case {
        std::string name;
        std::string folder;
    } cases[] = {
        {W("Дом 1. Секция: А/Б"_w), W("Дом 1  Секция  А_Б"_w)},
        {"a\\b<c>d*e?f\"g|h", "a_b_c_d_e_f_g|h"},
        // Trailing blanks used to stay, and the settings file dropped them from Path.
        {" lead and trail ", " lead and trail"},
        {W("корп."_w), W("корп"_w)},
        {W("стр: "_w), W("стр"_w)},
        {"...", ""},
        {"a\rb\nc", "a_b_c"},
        {std::string(300, 'n'), std::string(255, 'n')},
        // The limit is 255 bytes of UTF-8: Cyrillic takes two, "№" three.
        {std::string(200, '\xE4'), std::string(127, '\xE4')},
        {"a" + std::string(100, '\xB9'), "a" + std::string(84, '\xB9')},
        {std::string(127, '\xE4') + ". x", std::string(127, '\xE4')},
        {"", ""},
    };
    // Worked cut: 127 × '\xE4' + ". x" becomes those bytes plus "  x". At two UTF-8 bytes each the
    // 127 take 254 bytes, one blank fills 255, the rest is cut, and the trailing blank is then
    // trimmed. Likewise "a" plus 84 three-byte characters is 253 bytes, and an 85th would reach
    // 256.
    for (const auto& c : cases) {
        EXPECT_EQ(FolderName(c.name), c.folder) << "name: '" << Cp1251ToUtf8(c.name) << "'";
        // Every result, not only the long ones, must fit in 255 UTF-8 bytes.
        EXPECT_LE(Cp1251ToUtf8(FolderName(c.name)).size(), 255u);
    }
}

// A name ending in "." gave a folder with a trailing blank; the settings file
// dropped it from Path, and the next run looked for mqtt.json elsewhere. A cut
// at 255 bytes of 1251 gave a name the file system refused.
TEST(Registry, FolderPathsSurviveTheSettingsFileAndTheFileSystem) {
    TempDir dir;
    const std::string objects = fs1251::ModelPath(dir.Path()) + "/";
    ZOREN_OBJECT_LIST list;
    // Each name ends in '.', ':' or a blank, or is long, so its folder depends on trimming and the
    // length cut.
    for (std::string name : {W("корп."_w), W("стр:"_w), W(" Дом 2 "_w), std::string(200, '\xE4') + "."}) {
        ZOREN_OBJECT* r = list.New();
        r->Name = name;
        r->Path = objects + FolderName(name);
        EXPECT_TRUE(fs1251::CreateDirs(r->Path)) << Cp1251ToUtf8(name);
    }
    const std::string file = fs1251::ModelPath(dir / "ZorEN_MQTT.ini");
    {
        TFastIniFile ini(file);
        list.Save(ini);
    }
    ZOREN_OBJECT_LIST loaded;
    TFastIniFile ini(file);
    loaded.Load(ini);
    ASSERT_EQ(loaded.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        // The Path read back must equal the stored one exactly and name the directory made above.
        EXPECT_EQ(loaded.Get(i)->Path, list.Get(i)->Path) << i;
        EXPECT_TRUE(fs1251::DirectoryExists(loaded.Get(i)->Path)) << i;
    }
}

// "Дом.1", "Дом:1" and "Дом 1" all gave the folder "Дом 1": reading one
// controller overwrote the other's mqtt.json.
TEST(Registry, CheckNameRefusesAnotherRecordsFolder) {
    const std::string data = "/data/";
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* home = list.New();
    home->Name = W("Дом 1"_w);
    home->Path = data + "Objects/" + W("Дом 1"_w);
    ZOREN_OBJECT* moved = list.New();  // renamed by hand in the file: its Path is the old folder
    moved->Name = "Office";
    moved->Path = data + "Objects/Old";
    // The cases show the order of checks. A blank name gives Blank, and an empty folder gives
    // NoFolder. A trimmed, case-folded name match gives Taken before any folder test. Otherwise a
    // folder match gives SameFolder, either against a record's stored Path under data + "Objects/"
    // ("old" hits Old) or against the folder of its Name ("Office." hits Office).
    struct Case {
        std::string name;
        const ZOREN_OBJECT* except;
        TNameRefusal refusal;
        const ZOREN_OBJECT* other;
    } cases[] = {
        {W("Дом.1"_w), nullptr, TNameRefusal::SameFolder, home},
        {W("ДОМ:1"_w), nullptr, TNameRefusal::SameFolder, home},
        {W("Дом 1."_w), nullptr, TNameRefusal::SameFolder, home},
        {W("Дом.1"_w), home, TNameRefusal::None, nullptr},
        {"old", nullptr, TNameRefusal::SameFolder, moved},
        {"Office.", nullptr, TNameRefusal::SameFolder, moved},
        {W(" дом 1"_w), nullptr, TNameRefusal::Taken, home},
        {" \t ", nullptr, TNameRefusal::Blank, nullptr},
        {". :", nullptr, TNameRefusal::NoFolder, nullptr},
        {W("Дом 2"_w), nullptr, TNameRefusal::None, nullptr},
    };
    for (const auto& c : cases) {
        // other starts as home, so the cases expecting nullptr prove that CheckName overwrites it.
        const ZOREN_OBJECT* other = home;
        EXPECT_EQ(list.CheckName(c.name, c.except, data, &other), c.refusal)
            << "name: '" << Cp1251ToUtf8(c.name) << "'";
        EXPECT_EQ(other, c.other) << "name: '" << Cp1251ToUtf8(c.name) << "'";
    }
}

// A comment, login or password past the settings file's line limit came back
// cut, or (a cut Base64) empty. Each field at its cap comes back whole.
TEST(Registry, FieldsAtTheirCapsComeBackWhole) {
    // The final assertion gives TFastIniFile::LineTextMax as 9 + 1016 - 1 = 1024. "Comment=" plus
    // 1016 bytes is exactly 1024. "Login=" plus Base64 of 762 bytes (1016 characters) is 1022, and
    // 763 would give 1026. "Password=" plus Base64 of 759 bytes (1012 characters) is 1021.
    EXPECT_EQ(MaxStoredText("Comment"), 1016u);
    EXPECT_EQ(MaxStoredCredential("Login"), 762u);
    EXPECT_EQ(MaxStoredCredential("Password"), 759u);
    TempDir dir;
    const std::string file = fs1251::ModelPath(dir / "ZorEN_MQTT.ini");
    ZOREN_OBJECT_LIST list;
    ZOREN_OBJECT* r = list.New();
    r->Name = "N";
    r->Ip = std::string(MaxStoredText("Ip"), '1');
    r->Comment = std::string(MaxStoredText("Comment") - 1, '\xFF') + "!";
    r->Login = std::string(MaxStoredCredential("Login"), 'l');
    r->Password = std::string(MaxStoredCredential("Password"), 'p');
    {
        TFastIniFile ini(file);
        list.Save(ini);
    }
    ZOREN_OBJECT_LIST loaded;
    TFastIniFile ini(file);
    loaded.Load(ini);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Get(0)->Ip, r->Ip);
    EXPECT_EQ(loaded.Get(0)->Comment, r->Comment);
    EXPECT_EQ(loaded.Get(0)->Login, r->Login);
    EXPECT_EQ(loaded.Get(0)->Password, r->Password);
    // One more byte would not fit: the cap is the limit, not a guess below it.
    EXPECT_EQ(std::string("Password=").size() +
                  Base64Encode(std::string(MaxStoredCredential("Password") + 1, 'p')).size(),
              TFastIniFile::LineTextMax + 1);
}

TEST(Registry, SortByNumbersAndTexts) {
    ZOREN_OBJECT_LIST list;
    // Sort takes a column number and a direction; column 4 orders by MqttId as a signed number.
    for (int id : {5, -1, 3}) list.New()->MqttId = id;
    list.Sort(4, true);
    EXPECT_EQ(Ids(list), "-1,3,5");
    list.Sort(4, false);
    EXPECT_EQ(Ids(list), "5,3,-1");
    list.Sort(7, true);  // not a sort column
    // Column 1 also leaves the order as it was, as the next check confirms.
    list.Sort(1, true);
    EXPECT_EQ(Ids(list), "5,3,-1");

    // Column 2 sorts names: Latin case is folded and Cyrillic case is not, with capitals first, Ё
    // and ё precede А, a prefix precedes its longer string, and Latin precedes Cyrillic.
    struct Case {
        std::vector<std::string> names;
        const char* what;
        std::vector<std::string> sorted;
    } cases[] = {
        {{W("а"_w), W("Б"_w)}, "upper-case Cyrillic before lower-case", {W("Б"_w), W("а"_w)}},
        {{"Zeta", "alpha"}, "Latin folded", {"alpha", "Zeta"}},
        {{W("А"_w), W("ё"_w), W("Ё"_w)}, "Yo before A", {W("Ё"_w), W("ё"_w), W("А"_w)}},
        {{"abc", "AB", "b"}, "prefix first", {"AB", "abc", "b"}},
        {{W("я"_w), "z"}, "Latin before Cyrillic", {"z", W("я"_w)}},
    };
    for (const auto& c : cases) {
        list.Clear();
        for (const auto& n : c.names) list.New()->Name = n;
        list.Sort(2, true);
        std::vector<std::string> got;
        for (int i = 0; i < list.Count(); ++i) got.push_back(list.Get(i)->Name);
        EXPECT_EQ(got, c.sorted) << c.what;
        list.Sort(2, false);
        // Descending puts the last name of the ascending order first.
        EXPECT_EQ(list.Get(0)->Name, c.sorted.back()) << c.what << " descending";
    }

    list.Clear();
    for (const char* ip : {"10.0.0.2", "10.0.0.10", "1.1.1.1"}) list.New()->Ip = ip;
    list.Get(0)->Comment = "b";
    list.Get(1)->Comment = "C";
    list.Get(2)->Comment = "a";
    list.Get(0)->MqttIndex = 2;
    list.Get(1)->MqttIndex = -3;
    list.Get(2)->MqttIndex = 1;
    list.Sort(3, true);
    EXPECT_EQ(list.Get(0)->Ip + " " + list.Get(1)->Ip + " " + list.Get(2)->Ip, "1.1.1.1 10.0.0.10 10.0.0.2");
    // Column 6 orders Comment with Latin case folded, which gives a, b, C.
    list.Sort(6, true);
    EXPECT_EQ(list.Get(0)->Comment + list.Get(1)->Comment + list.Get(2)->Comment, "abC");
    // Column 5 descending orders MqttIndex numerically as 2, 1, -3, so the first and last are 2
    // and -3.
    list.Sort(5, false);
    EXPECT_EQ(std::to_string(list.Get(0)->MqttIndex) + std::to_string(list.Get(2)->MqttIndex), "2-3");
}

TEST(Registry, PositionsOutsideTheListChangeNothing) {
    ZOREN_OBJECT_LIST list;
    Fill(list, {"a", "b", "c"});
    // Exchange does nothing for equal positions or for any position outside 0..Count()-1.
    list.Exchange(2, 2);
    list.Exchange(0, list.Count());
    list.Exchange(-1, 0);
    EXPECT_EQ(Names(list), "a,b,c");
    list.Exchange(0, 2);
    EXPECT_EQ(Names(list), "c,b,a");

    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(3), nullptr);
    list.Delete(3);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(list.Get(1)), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    // A record the list does not own is not found.
    ZOREN_OBJECT other;
    EXPECT_EQ(list.IndexOf(&other), -1);

    ZOREN_OBJECT* fresh = list.New();
    EXPECT_EQ(list.IndexOf(fresh), 3);
    // New appends a record with empty strings and zero numbers.
    EXPECT_TRUE(fresh->Name.empty() && fresh->Login.empty() && fresh->MqttId == 0 && fresh->MqttIndex == 0);
}

TEST(Registry, Base64FollowsRfc4648) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="},
        {std::string("\0a", 2), "AGE="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.text;
        // decoded starts as "junk", so each success must replace the output rather than append to
        // it.
        std::string decoded = "junk";
        EXPECT_TRUE(Base64Decode(c.text, decoded)) << c.text;
        EXPECT_EQ(decoded, c.bytes) << c.text;
    }
    // Each text breaks one rule: a length that is not a multiple of four, a character outside the
    // alphabet, or CR LF inside. A failure leaves the output empty.
    for (const char* bad : {"abc", "YWJjZ", "ab!d", "Zm9v\r\n"}) {
        std::string decoded;
        EXPECT_FALSE(Base64Decode(bad, decoded)) << bad;
        EXPECT_TRUE(decoded.empty()) << bad;
    }
}
