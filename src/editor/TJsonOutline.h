// The bracket structure of the editor's JSON text, by bytes: fold levels per
// line, the partner of a bracket, and the indentation after a line break.
// A bracket counts outside double-quoted strings only; JSON strings never
// span lines, so every line starts outside a string and a line can be read on
// its own. The highlighter's single-quoted strings play no part here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TJsonOutline {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    struct LineFold {
        int level;    // nesting depth at the line's shallowest point, never below 0
        bool header;  // the line leaves brackets open: it starts a foldable block
        int after;    // nesting depth after the line, below 0 when more closed than opened
        bool operator==(const LineFold&) const = default;
    };

    // Appends one entry per line of text (which starts at a line start; a last
    // line without a break counts too), starting at nesting depth `depth`;
    // line breaks are CR LF, LF or CR. Returns the depth after the text, which
    // may go below 0 when closing brackets outnumber opening ones.
    static int FoldLines(std::string_view text, int depth, std::vector<LineFold>& out);

    enum class Match { None, Matched, Unmatched };
    // Whether text[pos] is a bracket outside a string and, if so, whether a
    // partner of the same kind closes or opens it at the same depth; partner
    // gets its offset when Matched, npos otherwise.
    static Match MatchBracket(std::string_view text, std::size_t pos, std::size_t& partner);

    // The indentation for a line typed after `previousLine` (its text without
    // the break): its leading blanks, and one `unit` more when it ends, blanks
    // aside, with an opening bracket outside a string.
    static std::string IndentAfter(std::string_view previousLine, std::string_view unit);
    // The indentation step of a text: a tab when lines indented with tabs are
    // at least as many as those indented with spaces, otherwise the smallest
    // indentation in spaces (at most 8); a tab for a text without indentation.
    static std::string IndentUnit(std::string_view text);
};
