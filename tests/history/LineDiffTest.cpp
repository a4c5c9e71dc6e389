// The line diff over byte lines: a table of the cases that matter for stored
// documents, and a check of minimality against a plain LCS on random inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "history/LineDiff.h"
#include "platform/Cp1251.h"

namespace {

// The script as one letter per line: '=' same, '-' removed, '+' added.
std::string Letters(const std::vector<TDiffLine>& script) {
    // Builds the string one character per script entry, so a script of Same, Removed, Added reads
    // "=-+" and a whole expected script fits in one table cell.
    std::string s;
    for (const TDiffLine& l : script)
        s += l.Kind == TDiffKind::Same ? '=' : l.Kind == TDiffKind::Removed ? '-' : '+';
    return s;
}

// Every line of both sides appears once, in order, and same lines are equal.
void ExpectConsistent(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                      const std::vector<TDiffLine>& script, const std::string& what) {
    // i and j count the old and new lines used so far. Each entry that is not Added must carry
    // exactly the next old index, and each that is not Removed the next new index, so a skipped,
    // repeated or reordered line fails at that entry.
    int i = 0, j = 0;
    for (const TDiffLine& l : script) {
        if (l.Kind != TDiffKind::Added) {
            ASSERT_EQ(l.OldLine, i++) << what;
        } else {
            ASSERT_EQ(l.OldLine, -1) << what;
        }
        if (l.Kind != TDiffKind::Removed) {
            ASSERT_EQ(l.NewLine, j++) << what;
        } else {
            ASSERT_EQ(l.NewLine, -1) << what;
        }
        // Same entries must point at byte-equal lines, so a line ending in CR LF never pairs with
        // the same text ending in LF.
        if (l.Kind == TDiffKind::Same)
            ASSERT_EQ(a[std::size_t(l.OldLine)], b[std::size_t(l.NewLine)]) << what;
    }
    // The counters must reach each side's size, so a script that drops trailing lines fails here
    // even when every entry it has is in order.
    EXPECT_EQ(i, int(a.size())) << what;
    EXPECT_EQ(j, int(b.size())) << what;
}

// Each row is split, diffed and checked both for its letters and for consistency. Inside one run
// of changes all removals come before all additions, as "=--++=" shows.
TEST(LineDiff, Cases) {
    // The two lines differ in a single character inside non-ASCII text; the rows using them check
    // that such lines compare byte by byte.
    const std::string school(std::string("  \"name\": \"Школа №5\",\r\n"_w));
    const std::string schoolRenamed(std::string("  \"name\": \"Школа №6\",\r\n"_w));
    struct Case {
        const char* what;
        std::string oldText, newText, script;
    } cases[] = {
        {"both empty", "", "", ""},
        {"from empty", "", "a\nb\n", "++"},
        {"to empty", "a\nb\n", "", "--"},
        {"identical", "a\nb\nc\n", "a\nb\nc\n", "==="},
        {"insert at start", "a\nb\n", "x\na\nb\n", "+=="},
        {"insert at end", "a\nb\n", "a\nb\nc\n", "==+"},
        {"change in the middle", "a\nb\nc\n", "a\nB\nc\n", "=-+="},
        {"removed lines before added ones", "a\nb\nc\nd\n", "a\nx\ny\nd\n", "=--++="},
        {"CR LF against LF", "a\r\nb\r\n", "a\nb\n", "--++"},
        {"no final line break", "a\nb", "a\nb\n", "=-+"},
        {"lone CR breaks a line", "a\rb\rc", "a\rB\rc", "=-+="},
        {"1251 Cyrillic", "{\r\n" + school + "}\r\n", "{\r\n" + schoolRenamed + "}\r\n", "=-+="},
        {"1251 Cyrillic unchanged", school + "x\n", school + "y\n", "=-+"},
    };
    for (const Case& c : cases) {
        const auto a = SplitLines(c.oldText), b = SplitLines(c.newText);
        const auto script = DiffLines(a, b);
        EXPECT_EQ(Letters(script), c.script) << c.what;
        ExpectConsistent(a, b, script, c.what);
    }
}

// Each line keeps its own terminator: the text gives "a\r\n", "b\n", "c\r", "d\r\n", "\n", "e".
// Joining them must rebuild the input, so no byte is lost.
TEST(LineDiff, SplitKeepsEveryByte) {
    const std::string text = "a\r\nb\nc\rd\r\n\ne";
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a\r\n");
    EXPECT_EQ(lines[2], "c\r");
    EXPECT_EQ(lines[4], "\n");
    EXPECT_EQ(lines[5], "e");
    std::string joined;
    for (auto l : lines) joined += l;
    EXPECT_EQ(joined, text);
}

// ChangeStarts gives the script index where each run of non-Same entries begins. In "+=-==-+" the
// runs start at 0, 2 and 5, and "-+" at 5 counts once.
TEST(LineDiff, ChangeStartsMarkEachRun) {
    const auto a = SplitLines("a\nb\nc\nd\ne\n"), b = SplitLines("x\na\nc\nd\nE\n");
    const auto script = DiffLines(a, b);
    ASSERT_EQ(Letters(script), "+=-==-+");
    EXPECT_EQ(ChangeStarts(script), (std::vector<std::size_t>{0, 2, 5}));
}

// Lines found on one side only are taken out before matching: the result must
// still be a shortest script, which a plain LCS table tells.
TEST(LineDiff, ShortestOnRandomDocuments) {
    // A fixed seed makes all 300 rounds repeat exactly, so a failing pair printed in `what` can be
    // run again.
    std::mt19937 rng(14);
    // With only eight distinct lines the documents repeat lines often, which tests matching among
    // duplicates. "z\r\n" never equals an LF line.
    const char* pool[] = {"{\n", "}\n", "\"a\": 1,\n", "\"b\": 2,\n", "],\n", "x\n", "y\n", "z\r\n"};
    for (int round = 0; round < 300; ++round) {
        std::string oldText, newText;
        // Each side gets 0 to 11 lines, so empty sides come up too.
        for (int k = int(rng() % 12); k > 0; --k) oldText += pool[rng() % 8];
        for (int k = int(rng() % 12); k > 0; --k) newText += pool[rng() % 8];
        const auto a = SplitLines(oldText), b = SplitLines(newText);
        const auto script = DiffLines(a, b);
        const std::string what = "old: " + oldText + "new: " + newText;
        ExpectConsistent(a, b, script, what);

        // lcs[i][j] is the longest common subsequence of a[i..] and b[j..]. The extra last row and
        // column stay 0 and serve as the empty-suffix base.
        std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        // `i-- > 0` counts an unsigned index down from size-1 to 0 without wrapping.
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        // With consistent indexes, removals are a.size() minus Same and additions b.size() minus
        // Same. The script is therefore shortest exactly when Same equals the LCS length.
        const auto same = std::count_if(script.begin(), script.end(),
                                        [](const TDiffLine& l) { return l.Kind == TDiffKind::Same; });
        EXPECT_EQ(same, lcs[0][0]) << what;
    }
}

}  // namespace
