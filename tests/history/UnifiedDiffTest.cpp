// The unified diff as text: hunk ranges and their merging, line breaks made
// visible where they differ, and 1251 text kept as it is.
#include <gtest/gtest.h>

#include <string>

#include "history/UnifiedDiff.h"
#include "platform/Cp1251.h"

namespace {

// Numbered lines "1\n" .. "n\n".
std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i) + "\n";
    return s;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(UnifiedDiff, Cases) {
    const std::string head = "--- a\n+++ b\n";
    const std::string noBreak = std::string(kNoFinalLineBreak) + "\n";
    struct Case {
        const char* what;
        std::string oldText, newText, expected;
    };
    const Case cases[] = {
        {"identical", Lines(5), Lines(5), ""},
        {"both empty", "", "", ""},
        {"from empty", "", "x\ny\n", head + "@@ -0,0 +1,2 @@\n+x\n+y\n"},
        {"to empty", "x\n", "", head + "@@ -1 +0,0 @@\n-x\n"},
        {"insert at start", Lines(5), "0\n" + Lines(5), head + "@@ -1,3 +1,4 @@\n+0\n 1\n 2\n 3\n"},
        {"insert at end", Lines(5), Lines(5) + "6\n", head + "@@ -3,3 +3,4 @@\n 3\n 4\n 5\n+6\n"},
        {"change in the middle", Lines(20), Replace(Lines(20), "\n10\n", "\nten\n"),
         head + "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n 13\n"},
        // Six unchanged lines between two changes still join them; seven part them.
        {"changes 6 apart share a hunk", Lines(20),
         Replace(Replace(Lines(20), "\n5\n", "\nv\n"), "\n12\n", "\nw\n"),
         head + "@@ -2,14 +2,14 @@\n 2\n 3\n 4\n-5\n+v\n 6\n 7\n 8\n 9\n 10\n 11\n-12\n+w\n 13\n 14\n 15\n"},
        {"changes 7 apart make two hunks", Lines(20),
         Replace(Replace(Lines(20), "\n5\n", "\nv\n"), "\n13\n", "\nw\n"),
         head + "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+v\n 6\n 7\n 8\n" +
             "@@ -10,7 +10,7 @@\n 10\n 11\n 12\n-13\n+w\n 14\n 15\n 16\n"},
        {"final line break added", "a\nb", "a\nb\n", head + "@@ -1,2 +1,2 @@\n a\n-b\n" + noBreak + "+b\n"},
        {"unchanged last line without break", "a\nb\nc", "A\nb\nc",
         head + "@@ -1,3 +1,3 @@\n-a\n+A\n b\n c\n" + noBreak},
        // Every line differs only in its break: the marks say how.
        {"CR LF against LF", "a\r\nb\r\n", "a\nb\n",
         head + "@@ -1,2 +1,2 @@\n-a [CR LF]\n-b [CR LF]\n+a [LF]\n+b [LF]\n"},
        {"one line's break changed", "a\r\nb\r\nc\r\n", "a\r\nb\nc\r\n",
         head + "@@ -1,3 +1,3 @@\n a\n-b [CR LF]\n+b [LF]\n c\n"},
        {"lone CR", "a\rb\n", "a\nb\n", head + "@@ -1,2 +1,2 @@\n-a [CR]\n+a [LF]\n b\n"},
        // The same breaks on both sides need no marks, whatever they are.
        {"CR LF on both sides", "a\r\nb\r\n", "a\r\nc\r\n", head + "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"},
        {"1251 Cyrillic", Utf8ToCp1251("\"Имя\": \"Дом\"\n"), Utf8ToCp1251("\"Имя\": \"Склад\"\n"),
         head + Utf8ToCp1251("@@ -1 +1 @@\n-\"Имя\": \"Дом\"\n+\"Имя\": \"Склад\"\n")},
    };
    for (const Case& c : cases) EXPECT_EQ(UnifiedDiff("a", "b", c.oldText, c.newText), c.expected) << c.what;
}

TEST(UnifiedDiff, ContextIsAParameter) {
    EXPECT_EQ(UnifiedDiff("a", "b", Lines(5), Replace(Lines(5), "\n3\n", "\nx\n"), 0),
              "--- a\n+++ b\n@@ -3 +3 @@\n-3\n+x\n");
    // Without context an insertion's old range is empty and names the line before it.
    EXPECT_EQ(UnifiedDiff("a", "b", Lines(5), Replace(Lines(5), "\n3\n", "\n3\nx\n"), 0),
              "--- a\n+++ b\n@@ -3,0 +4 @@\n+x\n");
    EXPECT_EQ(UnifiedDiff("a", "b", Lines(3), Replace(Lines(3), "\n2\n", "\nx\n"), 10),
              "--- a\n+++ b\n@@ -1,3 +1,3 @@\n 1\n-2\n+x\n 3\n");
}

}  // namespace
