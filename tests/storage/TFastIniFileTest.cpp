/*
 * Tests the ini document by loading chosen bytes with LoadBytes or Fixture and comparing the
 * result with Picture, which, as the expected strings show, writes each header and each entry
 * followed by '|'. The cases cover how lines are split and read, Latin-only case folding of names,
 * first-match lookup among duplicates, integer reading and writing, and what saving does on disk.
 * A modified document saves itself when destroyed, so tests whose document must not reach the disk
 * set Modified to false before it goes away. Failed and Modified are checked as state after each
 * load and save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "IniTestSupport.h"
#include "platform/Cp1251.h"

namespace {

// Masks with 07777 so only the permission, setuid, setgid and sticky bits remain, which lets tests
// compare against 0600 or 0444 directly.
mode_t ModeOf(const std::string& nativePath) {
    struct stat st {};
    ::stat(nativePath.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// Worked from the cases: "Key = Value  " becomes "Key= Value", so the key is trimmed on both sides
// while the value keeps one leading blank and loses trailing ones. "   =y" leaves an empty key and
// is dropped. A tab is not trimmed.
TEST(TFastIniFile, LinesAreReadByTheFileRules) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* picture;
    } cases[] = {
        {"blanks around a header", "  [Main]  \r\na=1\r\n", "[Main]|a=1|"},
        {"text after the header", "[Main] tail\na=1\n", "[Main]|a=1|"},
        {"blanks inside brackets stay", "[ Main ]\na=1\n", "[ Main ]|a=1|"},
        {"empty brackets keep the section", "[A]\n[]\na=1\n", "[A]|a=1|"},
        {"unclosed bracket keeps the section", "[A]\n[Main\na=1\n", "[A]|a=1|"},
        {"first ] closes", "[[a]\nx=1\n", "[[a]|x=1|"},
        {"blanks around =", "[S]\nKey = Value  \n", "[S]|Key= Value|"},
        {"empty value", "[S]\nKey=\n", "[S]|Key=|"},
        {"no key, no =, blanks only", "[S]\n=x\nx\n  \n   =y\n", "[S]|"},
        {"second = is part of the value", "[S]\na=b=c\n", "[S]|a=b=c|"},
        {"value of blanks keeps one", "[S]\nk=   \n", "[S]|k= |"},
        {"leading blanks before a key", "[S]\n   k  =v\n", "[S]|k=v|"},
        {"a tab is an ordinary byte", "[S]\n\tk=v\t\n", "[S]|\tk=v\t|"},
        {"no comment syntax", "[S]\n;key=value\n; note\n#x=1\n", "[S]|;key=value|#x=1|"},
        {"entries before the first section", "a=1\nb=2\n[S]\nc=3\n", "[S]|c=3|"},
        {"LF", "[S]\na=1\nb=2\n", "[S]|a=1|b=2|"},
        {"CR LF", "[S]\r\na=1\r\nb=2\r\n", "[S]|a=1|b=2|"},
        {"CR", "[S]\ra=1\rb=2\r", "[S]|a=1|b=2|"},
        {"LF CR", "[S]\n\ra=1\n\rb=2\n\r", "[S]|a=1|b=2|"},
        {"runs of blank lines", "[S]\n\n\n\n\r\r\r\na=1\n\n\n", "[S]|a=1|"},
        {"last line without a line end", "[S]\na=1", "[S]|a=1|"},
        {"a zero byte ends the line's text", std::string("[S]\na=1\0junk\nb=2\n", 17), "[S]|a=1|b=2|"},
        {"CR inside a line splits it", "[S]\na=1\rb=2\n", "[S]|a=1|b=2|"},
        {"duplicate sections and keys survive", "[A]\nx=1\nx=2\n[a]\nx=3\n", "[A]|x=1|x=2|[a]|x=3|"},
        {"empty file", "", ""},
    };
    // Each case gets a fresh folder, so no file is left over from the one before. Reading alone
    // never sets Modified.
    for (const auto& c : cases) {
        TempDir dir;
        auto ini = LoadBytes(dir, c.bytes);
        EXPECT_FALSE(ini->Failed) << c.what;
        EXPECT_FALSE(ini->Modified) << c.what;
        EXPECT_EQ(Picture(*ini), c.picture) << c.what;
    }
}

// The mark's bytes come before the '[', so that line is not a header. As with entries before the
// first section, what follows it is dropped until [Second] opens.
TEST(TFastIniFile, ByteOrderMarkHidesTheFirstHeader) {
    TempDir dir;
    auto ini = LoadBytes(dir, Fixture("bom_before_first_header.ini"));
    EXPECT_EQ(Picture(*ini), "[Second]|kept=2|");
}

TEST(TFastIniFile, LongLineIsCutAfter1024Bytes) {
    // 1500 bytes: the cut falls so that the rest forms an entry of its own.
    std::string line = "a=" + std::string(1022, 'x') + "b=" + std::string(474, 'y');
    // 2 + 1022 + 2 + 474 = 1500. The first 1024 bytes are exactly "a=" and the x's, so the cut
    // lands just before "b=", and the remaining 476 bytes read as an entry of their own.
    ASSERT_EQ(line.size(), 1500u);
    TempDir dir;
    auto ini = LoadBytes(dir, "[S]\r\n" + line + "\r\nc=1\r\n");
    EXPECT_EQ(ini->ReadString("S", "a", "?"), std::string(1022, 'x'));
    EXPECT_EQ(ini->ReadString("S", "b", "?"), std::string(474, 'y'));
    // The CR LF after the long line still ends it, so the following entry is read normally.
    EXPECT_EQ(ini->ReadString("S", "c", "?"), "1");
}

TEST(TFastIniFile, FirstMatchWinsForSectionsAndKeys) {
    TempDir dir;
    auto ini = LoadBytes(dir, Fixture("duplicate_sections_and_keys.ini"));
    // Duplicates are counted separately: [A], [B] and [a] make three.
    EXPECT_EQ(ini->SectionCount(), 3);
    // "a"/"X" finds x=1 in [A], because Latin case is ignored and the first section and first key
    // win.
    EXPECT_EQ(ini->ReadString("a", "X", ""), "1");
    ini->WriteString("A", "x", "9");
    EXPECT_EQ(Picture(*ini), "[A]|x=9|x=2|[B]|y=3|[a]|x=4|");

    // Erasing the first one makes the later one of that name the first.
    ini->EraseSection("A");
    EXPECT_EQ(ini->ReadString("A", "x", ""), "4");
    ini->EraseSection("a");
    EXPECT_FALSE(ini->SectionExists("A"));
    // AddSection appends at the end, so the new [A] follows [B] in the picture.
    ini->AddSection("A")->WriteString("x", "5");
    EXPECT_EQ(ini->ReadString("a", "x", ""), "5");
    EXPECT_EQ(Picture(*ini), "[B]|y=3|[A]|x=5|");
}

TEST(TFastIniFile, SectionLookupStaysRightThroughManyAddsAndErases) {
    // The section index moves entries when one is erased; after every erase each
    // name must still find the first remaining section of that name.
    TempDir dir;
    // 3000 sections are added. Suffixes 0 to 1299 occur twice (i and i + 1700), in the two
    // spellings "object" and "OBJECT", so many names have a case-different twin.
    TFastIniFile ini(dir / "register.ini", true);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = (i % 3 == 0 ? "object" : "OBJECT") + std::to_string(i % 1700);
        ini.AddSection(name)->WriteString("i", std::to_string(i));
        names.push_back(name);
    }
    // The reference answer comes from a plain scan in section order, which the indexed FindSection
    // must match.
    auto firstOf = [&ini](const std::string& name) -> const TIniSection* {
        for (int k = 0; k < ini.SectionCount(); ++k)
            if (ini::NamesEqual(ini.SectionAt(k)->Name(), name)) return ini.SectionAt(k);
        return nullptr;
    };
    std::uint32_t state = 7;
    for (int round = 0; round < 1500; ++round) {
        // A linear congruential step that wraps modulo 2^32. The shift drops the low bits, whose
        // cycles are short. A pick whose sections are already all erased makes EraseSection do
        // nothing.
        state = state * 1664525u + 1013904223u;
        ini.EraseSection(names[(state >> 8) % names.size()]);
        // The full check runs on rounds 0, 100, … 1400: 15 checks of 1700 names each.
        if (round % 100 != 0) continue;
        for (int i = 0; i < 1700; ++i) {
            // The mixed-case "Object" matches both spellings, so each lookup must pick whichever
            // twin comes first.
            const std::string name = "Object" + std::to_string(i);
            ASSERT_EQ(ini.FindSection(name), firstOf(name)) << name << " after " << round << " erases";
        }
    }
}

TEST(TFastIniFile, NamesIgnoreOnlyLatinCase) {
    TempDir dir;
    std::string cyr = std::string("[Окно]\nШирина=1\nWidth=2\n"_w);
    auto ini = LoadBytes(dir, cyr);
    // "WIDTH" finds "Width" because Latin letters fold.
    EXPECT_EQ(ini->ReadString(std::string("Окно"_w), "WIDTH", ""), "2");
    // The upper-case Cyrillic spelling of the section is not folded, so the default comes back.
    EXPECT_EQ(ini->ReadString(std::string("ОКНО"_w), "Width", "none"), "none");
    EXPECT_EQ(ini->ReadString(std::string("Окно"_w), std::string("ШИРИНА"_w), "none"), "none");
    EXPECT_EQ(ini->ReadString(std::string("Окно"_w), std::string("Ширина"_w), "none"), "1");
}

TEST(TFastIniFile, ReadIntegerFollowsAtolAndDefaultsOnlyWhenMissing) {
    TempDir dir;
    // e is 4294967297, which is 2^32 + 1; kept to 32 bits it reads as 1.
    auto ini = LoadBytes(dir, "[S]\na=12abc\nb=abc\nc=\nd= -7\ne=4294967297\n");
    struct Case {
        const char* section;
        const char* key;
        int value;
    } cases[] = {
        {"S", "a", 12}, {"S", "b", 0},        {"S", "c", 0},        {"S", "d", -7},
        {"S", "e", 1},  {"S", "missing", 99}, {"Missing", "a", 99},
    };
    // 99 comes back only for the missing key and the missing section. The empty "c" and the
    // non-numeric "b" read as 0.
    for (const auto& c : cases)
        EXPECT_EQ(ini->ReadInteger(c.section, c.key, 99), c.value) << c.section << "/" << c.key;
    // An empty value is a present value: ReadString gives "" rather than the default.
    EXPECT_EQ(ini->ReadString("S", "c", "def"), "");
    EXPECT_EQ(ini->ReadString("S", "missing", "def"), "def");
}

TEST(TFastIniFile, WritesSetModifiedAndWriteDecimal) {
    TFastIniFile ini("unused", true);
    ini.WriteInteger("S", "a", -5);
    EXPECT_TRUE(ini.Modified);
    ini.WriteInteger("S", "b", 0);
    // INT_MIN is spelled as -2147483647 - 1, since the literal 2147483648 does not fit an int
    // before it is negated.
    ini.WriteInteger("S", "c", -2147483647 - 1);
    // The two-argument overloads that follow work on CurrentSection.
    ini.CurrentSection = "T";
    ini.WriteString("k", "v");
    ini.WriteInteger("n", 7);
    EXPECT_EQ(ini.ReadString("k", ""), "v");
    EXPECT_EQ(ini.ReadInteger("n", 0), 7);
    EXPECT_EQ(Picture(ini), "[S]|a=-5|b=0|c=-2147483648|[T]|k=v|n=7|");
    ini.Modified = false;  // nothing is saved for this file name
}

TEST(TFastIniFile, EmptySectionNameMeansNonamed) {
    TFastIniFile ini("unused", true);
    ini.WriteString("", "k", "v");
    EXPECT_EQ(ini.ReadString("NONAMED", "k", ""), "v");
    EXPECT_EQ(ini.ReadString("", "k", ""), "v");
    // AddSection makes a second NONAMED section even though one already exists.
    EXPECT_EQ(ini.AddSection("")->Name(), "NONAMED");

    ini.Modified = false;
    // Erasing a section that does not exist leaves Modified unchanged.
    ini.EraseSection("Missing");
    EXPECT_FALSE(ini.Modified);
    // "" erases the first NONAMED, the one WriteString made.
    ini.EraseSection("");
    EXPECT_TRUE(ini.Modified);
    EXPECT_EQ(Picture(ini), "[NONAMED]|");  // the second, added one
    ini.Modified = false;
}

TEST(TFastIniFile, UntouchedFileStaysByteForByte) {
    TempDir dir;
    std::string original = Fixture("comments_blank_lines_and_spaces.ini");
    {
        auto ini = LoadBytes(dir, original);
        EXPECT_EQ(ini->ReadInteger("Main", "Width", 0), 640);
        EXPECT_EQ(ini->ReadString("Skin", "Name", ""), "Fusion");
    }
    // Nothing was written, so the destructor leaves the file alone, comments and spacing included.
    EXPECT_EQ(TempDir::ReadFile(dir / "test.ini"), original);
}

TEST(TFastIniFile, OneWriteRewritesTheWholeFileWithCrLf) {
    TempDir dir;
    {
        auto ini = LoadBytes(dir, Fixture("comments_blank_lines_and_spaces.ini"));
        ini->WriteInteger("Main", "Height", 480);  // the same value still counts as a change
    }
    // The saved text is regenerated from the entries: the fixture's comments and blank lines are
    // gone, and Width keeps its leading blank.
    EXPECT_EQ(TempDir::ReadFile(dir / "test.ini"),
              "[Main]\r\nWidth= 640\r\nHeight=480\r\n[Skin]\r\nName=Fusion\r\n");
}

TEST(TFastIniFile, MissingFileIsCreatedEmptyForTheOwnerOnly) {
    TempDir dir;
    {
        // Opening a file that does not exist creates it empty, with no bits for group or others.
        TFastIniFile ini(fs1251::ModelPath(dir / "new.ini"));
        EXPECT_FALSE(ini.Failed);
        EXPECT_EQ(ini.SectionCount(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "new.ini"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new.ini"), 0u);
    EXPECT_EQ(ModeOf(dir / "new.ini") & 077, 0u);

    {
        // With the second argument true, the file comes into being on save at destruction, with
        // mode exactly 0600.
        TFastIniFile ini(fs1251::ModelPath(dir / "saved.ini"), true);
        ini.WriteString("Login", "k", "secret");
    }
    EXPECT_EQ(ModeOf(dir / "saved.ini"), 0600u);
}

TEST(TFastIniFile, ReadOnlyFileIsKeptAndSaveFails) {
    TempDir dir;
    std::string original = "[S]\r\n; keep me\r\na=1\r\n";
    auto ini = LoadBytes(dir, original);
    ::chmod((dir / "test.ini").c_str(), 0444);
    ini->WriteString("S", "a", "2");
    // The save fails, Failed is set, and Modified stays true, so the change is not marked as
    // saved.
    EXPECT_FALSE(ini->Save());
    EXPECT_TRUE(ini->Failed);
    EXPECT_TRUE(ini->Modified);
    ini.reset();  // the save at destruction fails the same way
    EXPECT_EQ(TempDir::ReadFile(dir / "test.ini"), original);
    EXPECT_EQ(ModeOf(dir / "test.ini"), 0444u);
}

TEST(TFastIniFile, FailedWriteKeepsThePreviousFile) {
    TempDir dir;
    std::string original = "[S]\r\na=1\r\n";
    auto ini = LoadBytes(dir, original);
    ini->WriteString("S", "b", std::string(100, 'z'));
    // Arms the write fault with 10. The -1 on the next line disarms it, and it must come before
    // the later Save.
    fs1251::SetWriteFaultAfter(10);
    bool saved = ini->Save();
    fs1251::SetWriteFaultAfter(-1);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(ini->Failed);
    EXPECT_EQ(TempDir::ReadFile(dir / "test.ini"), original);
    // Only test.ini remains: the failed save removed its temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left

    // Modified stayed true after the failure, so the same document saves in full once writes
    // succeed.
    EXPECT_TRUE(ini->Save());  // once the disk has room again
    EXPECT_FALSE(ini->Modified);
    EXPECT_EQ(TempDir::ReadFile(dir / "test.ini"), "[S]\r\na=1\r\nb=" + std::string(100, 'z') + "\r\n");
}

TEST(TFastIniFile, UnreadableFileGivesAnEmptyDocumentThatStillWorks) {
    TempDir dir;
    // The folder does not exist. The document is Failed, but reads and writes still work in
    // memory.
    TFastIniFile ini(fs1251::ModelPath(dir / "no such folder/x.ini"));
    EXPECT_TRUE(ini.Failed);
    EXPECT_EQ(ini.ReadInteger("S", "a", 5), 5);
    ini.WriteInteger("S", "a", 6);
    EXPECT_EQ(ini.ReadInteger("S", "a", 5), 6);
    EXPECT_FALSE(ini.Save());
    // Cleared so that the destructor does not try to save to the unreachable path.
    ini.Modified = false;

    // A folder in place of the file cannot be read either.
    std::filesystem::create_directory(dir / "folder.ini");
    TFastIniFile folder(fs1251::ModelPath(dir / "folder.ini"));
    EXPECT_TRUE(folder.Failed);
    EXPECT_EQ(folder.SectionCount(), 0);
}

TEST(TFastIniFile, BadInputNeverCrashes) {
    TempDir dir;
    auto binary = LoadBytes(dir, Fixture("binary_garbage.ini"));
    EXPECT_FALSE(binary->Failed);
    EXPECT_EQ(binary->ReadString("OBJECT0", "Name", ""), "x");
    // What it holds saves and loads back to the same document.
    ASSERT_TRUE(binary->Save());
    std::string once = binary->Serialize();
    TFastIniFile again(binary->FileName);
    EXPECT_EQ(again.Serialize(), once);

    // 20 MB without a single line end: cut into 1024-byte lines, none an entry.
    auto noEnds = LoadBytes(dir, "[S]" + std::string(20 << 20, 'x'), "flat.ini");
    EXPECT_EQ(Picture(*noEnds), "[S]|");

    // 20 MB of ordinary lines.
    std::string many;
    many.reserve(21 << 20);
    const std::string filler(1000, 'v');
    // A new section opens every 100 entries (S0, S1, …), and each line is about 1010 bytes, so
    // about 20,800 entries fit in 20 MB.
    for (int i = 0; many.size() < (20u << 20); ++i) {
        if (i % 100 == 0) many += "[S" + std::to_string(i / 100) + "]\r\n";
        many += "k" + std::to_string(i) + "=" + filler + "\r\n";
    }
    auto big = LoadBytes(dir, many, "big.ini");
    EXPECT_FALSE(big->Failed);
    // k550 falls in S5, since 550 / 100 = 5.
    EXPECT_EQ(big->ReadString("S5", "k550", ""), filler);
    // The lower-case "s200" and upper-case "K20000" still match, because Latin case is ignored.
    // Entry 20000 lies in S200.
    EXPECT_EQ(big->ReadString("s200", "K20000", ""), filler);
}
