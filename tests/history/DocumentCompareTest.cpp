// The compare view's comparison: by default a change of line breaks or of
// encoding alone shows no changed line, only a note; exactly, it does.
#include <gtest/gtest.h>

#include "history/DocumentCompare.h"
#include "platform/Cp1251.h"

namespace {

// Turns a script into one character per line, = for same, - for removed and + for added, so
// expected scripts can be written as short strings.
std::string Letters(const std::vector<TDiffLine>& script) {
    std::string s;
    for (const TDiffLine& l : script)
        s += l.Kind == TDiffKind::Same ? '=' : l.Kind == TDiffKind::Removed ? '-' : '+';
    return s;
}

// LF against CR LF, and 1251 against UTF-8, used to show the whole document as changed.
TEST(DocumentCompare, BreaksAndEncodingsAloneChangeNoLineByDefault) {
    const std::string lf = "{\n\"name\": \"Школа\",\n\"x\": 1\n}\n";
    std::string crlf;
    // The same text with every LF turned into CR LF.
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // The same text in Windows-1251, so only its Cyrillic line differs byte-wise from the UTF-8
    // original.
    const std::string w1251 = Utf8ToCp1251(lf);
    std::string edited = crlf;
    // The first "1\r\n" is on the "x" line, so only that value changes, 1 to 2, on top of the
    // break change.
    edited.replace(edited.find("1\r\n"), 1, "2");

    // In the exact cases every line ends in a different break and so differs ("----++++"), while
    // with encodings only the Cyrillic line differs ("=-+=="); with exact off, both changes are
    // reduced to a note.
    struct Case {
        const char* what;
        std::string a, b;
        bool exact;
        std::string letters;
        std::string_view note;
    } cases[] = {
        {"same", lf, lf, false, "====", ""},
        {"breaks", lf, crlf, false,
         "====", "Переводы строк различаются (было LF, стало CR LF): строки сравниваются без них."_w},
        {"breaks exactly", lf, crlf, true, "----++++",
         "Переводы строк различаются (было LF, стало CR LF)."_w},
        {"breaks and an edit", lf, edited, false,
         "==-+=", "Переводы строк различаются (было LF, стало CR LF): строки сравниваются без них."_w},
        {"encodings", w1251, lf, false,
         "====", "Кодировки различаются (было Windows-1251, стало UTF-8): сравнивается прочитанный текст."_w},
        {"encodings exactly", w1251, lf, true,
         "=-+==", "Кодировки различаются (было Windows-1251, стало UTF-8)."_w},
        {"both", w1251, crlf, false, "====",
         "Переводы строк различаются (было LF, стало CR LF): строки сравниваются без них.\n"
         "Кодировки различаются (было Windows-1251, стало UTF-8): сравнивается прочитанный текст."_w},
        {"ASCII against UTF-8 is no change of encoding", "{\n}\n", "{\n\"Ω\": 1\n}\n", false, "=+=", ""},
    };
    for (const Case& c : cases) {
        const TDocumentCompare r = CompareDocuments(c.a, c.b, c.exact);
        EXPECT_EQ(Letters(r.script), c.letters) << c.what;
        EXPECT_EQ(r.note, c.note) << c.what << ": " << Cp1251ToUtf8(r.note);
    }
}

TEST(DocumentCompare, LinesAreShownDecodedWithTheirBreaks) {
    // The old text ends without a break, so its last line's brk is empty; the new text mixes LF
    // with a lone CR.
    const TDocumentCompare r = CompareDocuments("a\r\n" + std::string("дом"_w), "a\nдом\r", true);
    ASSERT_EQ(r.oldLines.size(), 2u);
    EXPECT_EQ(r.oldLines[0].brk, "CR LF");
    EXPECT_EQ(r.oldLines[1].text, "дом");
    EXPECT_EQ(r.oldLines[1].brk, "");
    EXPECT_EQ(r.newLines[0].brk, "LF");
    EXPECT_EQ(r.newLines[1].text, "дом");
    EXPECT_EQ(r.newLines[1].brk, "CR");
    // Two kinds of break in one text are reported as mixed, and a text with no break yields an
    // empty string.
    EXPECT_EQ(LineBreakKinds("a\nb\r\n"), "смешанные"_w);
    EXPECT_EQ(LineBreakKinds("ab"), "");
}

}  // namespace
