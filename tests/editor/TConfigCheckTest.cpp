// The live check: reader faults with their line and column through the file
// codec, the walk's faults, the summary, and the application's records untouched.
#include <gtest/gtest.h>

#include <string>

#include "config/BUILDING_DATA.h"
#include "config/MAIN_DATA.h"
#include "editor/TConfigCheck.h"
#include "platform/Cp1251.h"

namespace {

// Sets only the encoding and leaves every other field of the format at its default, so each case
// differs from the others by encoding alone.
TTextFileCodec::Format FormatOf(TTextFileCodec::Encoding e) {
    TTextFileCodec::Format f;
    f.encoding = e;
    return f;
}

// Lines and columns are 1-based and count characters, not bytes. "К", "о" and "т" take two bytes
// each in UTF-8, yet "@" at byte 10 is column 4. CR LF counts as one break, and so do a lone CR
// and a lone LF: "x" follows a lone CR and "y" a lone LF. An offset past the end, 999, gives the
// place just after the last character, {4, 2}.
TEST(ConfigCheck, TextPositionCountsCharactersAndEveryBreakStyle) {
    const std::string text = "ab\r\nКот@\rx\ny";
    struct Case {
        std::size_t offset;
        TTextPosition expected;
    } cases[] = {
        {0, {1, 1}},
        {2, {1, 3}},
        {4, {2, 1}},
        {text.find('@'), {2, 4}},
        {text.find('x'), {3, 1}},
        {text.find('y'), {4, 1}},
        {999, {4, 2}},
    };
    // The offset is streamed so that a failure names the case.
    for (const auto& c : cases) EXPECT_EQ(TextPosition(text, c.offset), c.expected) << c.offset;
}

TEST(ConfigCheck, FaultsAreReportedWithTheirPlaceInTheText) {
    using E = TTextFileCodec::Encoding;
    // Each case holds a text, the encoding it is read as, the expected 1-based line and character
    // column, and the expected status in UTF-8. For "{\"Котёл\": tru}" the columns run: "{" 1,
    // quote 2, the five letters 3 to 7, quote 8, ":" 9, blank 10, "t" 11.
    struct Case {
        const char* what;
        std::string text;
        E encoding;
        std::size_t line, column;
        std::string status;
    } cases[] = {
        // In 1251 the Cyrillic letters are one byte each; the place is still the text's.
        {"1251 letters before the fault", "{\r\n  \"name\": \"Котельная\",\r\n  \"on\": @1\r\n}", E::Ansi, 3,
         9, "Ошибка в строке 3, столбец 9: unknown value"},
        {"UTF-8 letters before the fault", "{\"Котёл\": tru}", E::Utf8, 1, 11,
         "Ошибка в строке 1, столбец 11: bad value"},
        {"missing comma", "{\n\"a\": 1\n\"b\": 2}", E::Utf8, 3, 1,
         "Ошибка в строке 3, столбец 1: expected \",\" or \"}\""},
        {"unclosed member name", "{\n\t\"a\": 1, @}", E::Utf8, 2, 10,
         "Ошибка в строке 2, столбец 10: bad string format"},
        {"unfinished document", "{\"a\": [1,", E::Utf8Bom, 1, 10,
         "Ошибка в строке 1, столбец 10: unexpected end of file"},
    };
    for (const auto& c : cases) {
        const TConfigCheck check = CheckConfigurationText(c.text, FormatOf(c.encoding));
        EXPECT_FALSE(check.ok) << c.what;
        // This is an assert and not an expect, so that a check without a place never has its
        // position compared.
        ASSERT_TRUE(check.hasPosition) << c.what << ": " << check.message;
        EXPECT_EQ(check.position, (TTextPosition{c.line, c.column})) << c.what << ": " << check.message;
        // Recomputing the place from textOffset must give the reported place. This shows the
        // offset indexes the UTF-8 text, not the 1251 bytes the reader saw.
        EXPECT_EQ(TextPosition(c.text, check.textOffset), check.position) << c.what;
        // StatusText is in 1251, so the expected UTF-8 status is converted before the comparison.
        EXPECT_EQ(check.StatusText(), Utf8ToCp1251(c.status)) << c.what;
    }

    // The walk's fault names no place.
    const TConfigCheck walk = CheckConfigurationText(
        R"({"buildings": [ { "devices": [ { "type": "VELT", "params": { "type1": {} } } ] } ]})",
        FormatOf(E::Utf8));
    // The syntax here reads; the walk then fails because "type1" holds an object, and that fault
    // carries no offset.
    EXPECT_FALSE(walk.ok);
    EXPECT_FALSE(walk.hasPosition);
    EXPECT_EQ(walk.StatusText(), Utf8ToCp1251("Ошибка: can't get string value from this element"));
}

TEST(ConfigCheck, SummaryOfAGoodDocumentLeavesTheApplicationsRecordsAlone) {
    // Both global records are reset first, so any write the check made to them would show in the
    // checks below.
    MainData.Reset();
    BuildingData.Reset();
    const TConfigCheck check = CheckConfigurationText(
        R"({"mqtt": {"host": "10.1.2.3", "port": 8883},
            "buildings": [ { "id": "b-17", "devices": [ {"type": "SYS"}, {"type": "RUML", "addr": 5}, {"type": "X"} ] } ]})",
        FormatOf(TTextFileCodec::Encoding::Utf8));
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_EQ(check.StatusText(), Utf8ToCp1251("Ошибок нет, предупреждений: 1. Сервер MQTT: 10.1.2.3:8883, блоков: 2"));
    // host is still empty and port still 1883 after a good check, so the check fills records of
    // its own and not the application's.
    EXPECT_EQ(MainData.host, "");
    EXPECT_EQ(MainData.port, 1883);
    EXPECT_EQ(BuildingData.id, "");

    // An empty object in 1251 gives two warnings, no MQTT server and no blocks.
    EXPECT_EQ(CheckConfigurationText("{}", FormatOf(TTextFileCodec::Encoding::Ansi)).StatusText(),
              Utf8ToCp1251("Ошибок нет, предупреждений: 2. Сервер MQTT: не задан, блоков: 0"));
}

// ReportedOffset takes the number after "pos", with or without "at" before it. A message without a
// number gives false. So does a number too large for size_t, instead of a wrapped value.
TEST(ConfigCheck, ReportedOffset) {
    struct Case {
        const char* message;
        bool found;
        std::size_t offset;
    } cases[] = {
        {"unknown value at pos 17", true, 17},
        {"bad string format pos 3", true, 3},
        {"can't get string value from this element", false, 0},
        {"at pos ", false, 0},
        {"at pos 99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        std::size_t offset = 0;
        EXPECT_EQ(ReportedOffset(c.message, offset), c.found) << c.message;
        // offset is compared only when found, because a failed parse makes no promise about it.
        if (c.found) {
            EXPECT_EQ(offset, c.offset) << c.message;
        }
    }
}

}  // namespace

TEST(ConfigCheck, FindingsAndHoverNotesStandAtTheirTextInEveryEncoding) {
    // Cyrillic before the findings: one byte in 1251, two in the editor's UTF-8.
    const std::string text =
        "{\"mqtt\": {\"host\": \"дом\", \"qos\": 300},\n"
        "\"buildings\": [{\"id\": \"Школа №5\", \"devices\": [{\"type\": \"RUML\", \"topics\": "
        "{\"LFT/1\": {\"MOD\": {\"r\": 2}}}}]}]}";
    // Both encodings must give the same offsets into the UTF-8 text. The Cyrillic before the
    // findings takes a different number of bytes in each.
    for (const auto encoding : {TTextFileCodec::Encoding::Utf8, TTextFileCodec::Encoding::Ansi}) {
        const TConfigCheck check = CheckConfigurationText(text, FormatOf(encoding));
        ASSERT_TRUE(check.ok);
        ASSERT_EQ(check.findings.size(), 2u);
        const TEditorFinding& qos = check.findings[0];
        EXPECT_EQ(text.substr(qos.begin, qos.end - qos.begin), "300");
        EXPECT_EQ(qos.finding.Column, 33u);
        const TEditorFinding& r = check.findings[1];
        EXPECT_EQ(r.finding.Rule, "topic-r-code");
        EXPECT_EQ(text.substr(r.begin, r.end - r.begin), "2");
        bool noted = false;
        // Each note is compared in turn, so noted holds the result for the last note that covers
        // the exact text "\"LFT/1\"".
        for (const TDocumentNote& n : check.notes)
            if (text.substr(n.Offset, n.Length) == "\"LFT/1\"") noted = n.Text == Utf8ToCp1251("Объект MQTT: Лифт 1");
        EXPECT_TRUE(noted);
        // The two findings split into one error and one warning.
        EXPECT_EQ(check.CountsText(), Utf8ToCp1251("Ошибок: 1, предупреждений: 1"));
    }
}
