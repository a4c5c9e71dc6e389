/*
 * Checks the helpers that move text between the 1251 code page and UTF-8. It covers the _w
 * literal, which turns UTF-8 source text into 1251 bytes at compile time, and conversion in both
 * directions. It also covers upper-casing by the code page, UTF-8 validation, and the choice
 * between UTF-8 and 1251 for raw bytes. Last is the search for characters the code page lacks,
 * reported with their line and column.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, LiteralIsConvertedAtCompileTime) {
    constexpr std::string_view w = "Ошибка"_w;
    // The static_assert proves the literal is a constant expression and that each of the six
    // letters became one byte.
    static_assert(w.size() == 6);
    EXPECT_EQ(w, std::string_view("\xCE\xF8\xE8\xE1\xEA\xE0", 6));
    // "  ОK": Cyrillic О (0xCE), Latin K.
    EXPECT_EQ("  ОK"_w, std::string_view("  \xCEK", 4));
    EXPECT_EQ("Ёё№"_w, std::string_view("\xA8\xB8\xB9", 3));
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // All 256 byte values, control bytes and zero included, must come back unchanged, so the
    // mapping is one-to-one over the whole code page.
    for (int b = 0; b < 256; ++b) all += char(b);
    std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1251(utf8), all);
}

TEST(Cp1251, UpperCaseFollowsTheCodePageTable) {
    struct Case { std::string_view in, out; } cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"дом 1"_w, "ДОМ 1"_w},
        {"ёжик"_w, "ЁЖИК"_w},
        {"ўїєіґ"_w, "ЎЇЄІҐ"_w},
        {"µ"_w, "µ"_w},
    };
    for (const auto& c : cases) EXPECT_EQ(UpperCase1251(c.in), c.out) << Cp1251ToUtf8(c.in);
}

TEST(Cp1251, Utf8Validation) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("Дом"));
    EXPECT_FALSE(IsValidUtf8("Дом"_w));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));        // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));    // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));        // cut short
    EXPECT_EQ(Utf8ToCp1251("€ 日"), "\x88 ?");   // a character outside the code page
}

TEST(Cp1251, TextBytesAreUtf8WhenValidElse1251) {
    struct Case { std::string_view bytes, utf8, w1251; } cases[] = {
        {"plain", "plain", "plain"},
        {"отключён", "отключён", "отключён"_w},               // UTF-8 stays, no double decoding
        {"отключён"_w, "отключён", "отключён"_w},             // 1251 is decoded
        {"Ω ок", "Ω ок", "? ок"_w},                            // outside the code page
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBytesToUtf8(c.bytes), c.utf8) << c.utf8;
        EXPECT_EQ(TextBytesTo1251(c.bytes), c.w1251) << c.utf8;
    }
}

TEST(Cp1251, CharactersOutsideTheCodePageAreFoundWithLineAndColumn) {
    EXPECT_TRUE(CharsOutside1251("{\"дом\": \"Ёё№ €\"}", 3).empty());
    EXPECT_TRUE(CharsOutside1251("\xFF\xFE plain", 3).empty()) << "invalid bytes are no characters";
    const auto found = CharsOutside1251("{\r\n  \"a\": \"Ω\",\n\t\"дом😀\": 1,\r\"日本\"}", 3);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].character, "Ω");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].column, 9);
    EXPECT_EQ(found[1].character, "😀");
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[1].column, 6);
    EXPECT_EQ(found[2].line, 4);
    EXPECT_EQ(found[2].column, 2);
    EXPECT_EQ(CharsOutside1251Utf8({found[0], found[1]}), "«Ω» (строка 2, столбец 9), «😀» (строка 3, столбец 6)");
}
