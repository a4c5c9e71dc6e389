// Bracket structure of the editor text: fold levels, bracket partners and
// indentation, with brackets inside strings left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/TJsonOutline.h"

namespace {

using O = TJsonOutline;

std::vector<O::LineFold> Folds(std::string_view text, int depth = 0) {
    std::vector<O::LineFold> out;
    O::FoldLines(text, depth, out);
    return out;
}

TEST(JsonOutline, FoldLevelsFollowTheBracketsOfEachLine) {
    const std::string text =
        "{\r\n"                  // 0: opens the root
        "  \"a\": [1, 2],\r\n"   // 1: opens and closes on the line
        "  \"b\": \"{[\",\n"     // 2: brackets in a string do not count
        "  \"c\": \"\\\"{\",\r"  // 3: nor after an escaped quote (CR alone ends the line)
        "  \"d\": [\n"           // 4
        "    {\"e\": 1}, {\n"    // 5: closes nothing below its start, opens one
        "    }, {\n"             // 6: "}, {" dips to 2 and comes back
        "    }\n"                // 7
        "  ]\n"                  // 8
        "}";                     // 9: no final break
    const std::vector<O::LineFold> expected = {
        {0, true, 1}, {1, false, 1}, {1, false, 1}, {1, false, 1}, {1, true, 2},
        {2, true, 3}, {2, true, 3},  {2, false, 2}, {1, false, 1}, {0, false, 0},
    };
    EXPECT_EQ(Folds(text), expected);
    std::vector<O::LineFold> out;
    EXPECT_EQ(O::FoldLines(text, 0, out), 0);

    // Restarting at a line start with the depth reached there gives the same levels.
    const std::size_t line5 = text.find("    {\"e\"");
    std::vector<O::LineFold> rest;
    O::FoldLines(std::string_view(text).substr(line5), 2, rest);
    EXPECT_EQ(rest, std::vector<O::LineFold>(expected.begin() + 5, expected.end()));

    // More closers than openers: the depth goes negative, the level stays at 0.
    out.clear();
    EXPECT_EQ(O::FoldLines("}\n}", 0, out), -2);
    EXPECT_EQ(out, (std::vector<O::LineFold>{{0, false, -1}, {0, false, -2}}));
}

TEST(JsonOutline, BracketPartners) {
    const std::string text = "{\n  \"a\": [1, \"]\", {\"b\": 2}],\n  \"c\": \"x{\"\n}";
    struct Case {
        const char* what;
        std::size_t pos;
        O::Match match;
        std::size_t partner;
    } cases[] = {
        {"root open", 0, O::Match::Matched, text.size() - 1},
        {"root close", text.size() - 1, O::Match::Matched, 0},
        {"array open", text.find('['), O::Match::Matched, text.rfind(']')},
        {"array close", text.rfind(']'), O::Match::Matched, text.find('[')},
        {"inner object", text.find("{\"b\""), O::Match::Matched, text.find("}]")},
        {"bracket in a string", text.find("]\""), O::Match::None, O::npos},
        {"brace in a string", text.find("x{") + 1, O::Match::None, O::npos},
        {"not a bracket", 1, O::Match::None, O::npos},
        {"past the end", text.size(), O::Match::None, O::npos},
    };
    for (const auto& c : cases) {
        std::size_t partner = 7;
        EXPECT_EQ(O::MatchBracket(text, c.pos, partner), c.match) << c.what;
        EXPECT_EQ(partner, c.partner) << c.what;
    }

    struct Bad {
        const char* text;
        std::size_t pos;
    } bad[] = {
        {"{\r\n  \"a\": 1\r\n", 0},  // never closed
        {"[1, 2}", 0},               // closed by the wrong kind
        {"[1, 2}", 5},
        {"1]\n", 1},  // never opened
    };
    for (const auto& b : bad) {
        std::size_t partner = 7;
        EXPECT_EQ(O::MatchBracket(b.text, b.pos, partner), O::Match::Unmatched) << b.text;
        EXPECT_EQ(partner, O::npos) << b.text;
    }
}

TEST(JsonOutline, IndentationAfterABreak) {
    struct Case {
        const char* line;
        const char* indent;
    } cases[] = {
        {"{", "\t"},
        {"\t\"a\": [  ", "\t\t"},
        {"  \"a\": 1,", "  "},
        {"  \"a\": [1]", "  "},
        {"  \"a\": \"{\"", "  "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(O::IndentAfter(c.line, "\t"), c.indent) << c.line;
    EXPECT_EQ(O::IndentAfter("    \"a\": {", "    "), "        ");

    EXPECT_EQ(O::IndentUnit("{\n  \"a\": {\n    \"b\": 1\n  }\n}"), "  ");
    EXPECT_EQ(O::IndentUnit("{\n\t\"a\": 1\n}"), "\t");
    EXPECT_EQ(O::IndentUnit("{}"), "\t");
}

}  // namespace
