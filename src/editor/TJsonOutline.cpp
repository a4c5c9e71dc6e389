// One forward pass per line, tracking only whether the byte is inside a
// double-quoted string; backward bracket matching re-reads each earlier line
// forward, so escapes are always seen from the line start.
#include "editor/TJsonOutline.h"

#include <algorithm>

namespace {

bool IsOpen(char c) { return c == '{' || c == '['; }
bool IsClose(char c) { return c == '}' || c == ']'; }
bool Partners(char open, char close) {
    return (open == '{' && close == '}') || (open == '[' && close == ']');
}

// End of the line that starts at `from` (the offset of its break, or the text's end).
std::size_t LineEnd(std::string_view text, std::size_t from) {
    // CR or LF ends a line, so CR LF ends at its CR and NextLine steps over both bytes.
    const std::size_t br = text.find_first_of("\r\n", from);
    return br == std::string_view::npos ? text.size() : br;
}
// Start of the line after the break at `end`.
std::size_t NextLine(std::string_view text, std::size_t end) {
    if (end >= text.size()) return text.size();
    // In "a\r\nb" the first line ends at 1 and the next starts at 3.
    return end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
}
// Walks back to just after the previous CR or LF, or to 0.
std::size_t LineStart(std::string_view text, std::size_t pos) {
    while (pos > 0 && text[pos - 1] != '\n' && text[pos - 1] != '\r') --pos;
    return pos;
}

// Calls f(offset, byte) for every bracket of text[from, to) outside strings; from is a line start.
template <class F>
void Brackets(std::string_view text, std::size_t from, std::size_t to, F&& f) {
    // The string state starts fresh at from, so from must be a position known to be outside a
    // string.
    bool inString = false;
    for (std::size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next byte, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (IsOpen(c) || IsClose(c)) {
            f(i, c);
        }
    }
}

}  // namespace

// Per line, least is the lowest depth reached. The line "}, {" at depth 2 gives level 1, after 2,
// and header true since 2 > 1.
int TJsonOutline::FoldLines(std::string_view text, int depth, std::vector<LineFold>& out) {
    std::size_t start = 0;
    // do-while, so an empty text still gets one entry.
    do {
        const std::size_t end = LineEnd(text, start);
        int least = depth;
        Brackets(text, start, end, [&](std::size_t, char c) {
            depth += IsOpen(c) ? 1 : -1;
            least = std::min(least, depth);
        });
        out.push_back({std::max(least, 0), depth > least, depth});
        start = NextLine(text, end);
    } while (start < text.size());
    return depth;
}

TJsonOutline::Match TJsonOutline::MatchBracket(std::string_view text, std::size_t pos, std::size_t& partner) {
    partner = npos;
    if (pos >= text.size() || !(IsOpen(text[pos]) || IsClose(text[pos]))) return Match::None;
    const std::size_t lineStart = LineStart(text, pos);
    bool counted = false;
    // Re-reads the line up to pos; if pos was skipped as part of a string, it is no bracket.
    Brackets(text, lineStart, pos + 1, [&](std::size_t i, char) { counted = counted || i == pos; });
    if (!counted) return Match::None;

    const char mine = text[pos];
    int depth = 0;
    bool done = false;
    // Brackets of the same kind as mine go one deeper, the opposite kind one back. At depth 0 the
    // search stops, and partner is set only when the kinds agree, so "[ }" gives Unmatched.
    auto visit = [&](std::size_t i, char c) {
        if (done) return;
        if (IsOpen(mine) ? IsOpen(c) : IsClose(c)) {
            ++depth;
        } else if (--depth == 0) {
            done = true;
            if (IsOpen(mine) ? Partners(mine, c) : Partners(c, mine)) partner = i;
        }
    };
    // An opening bracket searches forward, line by line, until it finds its partner or reaches the
    // end.
    if (IsOpen(mine)) {
        depth = 1;
        std::size_t end = LineEnd(text, pos);
        Brackets(text, pos + 1, end, visit);  // the rest of the line: pos stands outside a string
        for (std::size_t start = NextLine(text, end); !done && start < text.size();
             start = NextLine(text, end)) {
            end = LineEnd(text, start);
            Brackets(text, start, end, visit);
        }
    } else {
        // A closing bracket searches backward: each earlier line is collected forward, so strings
        // are read correctly, then visited in reverse.
        depth = 1;
        std::vector<std::pair<std::size_t, char>> line;
        std::size_t start = lineStart, stop = pos;
        while (!done) {
            line.clear();
            Brackets(text, start, stop, [&](std::size_t i, char c) { line.emplace_back(i, c); });
            for (auto it = line.rbegin(); it != line.rend() && !done; ++it) visit(it->first, it->second);
            if (start == 0) break;
            // Steps back over the break before start: two bytes for CR LF, one otherwise.
            stop = start - ((start >= 2 && text[start - 2] == '\r' && text[start - 1] == '\n') ? 2 : 1);
            start = LineStart(text, stop);
        }
    }
    return partner == npos ? Match::Unmatched : Match::Matched;
}

// last ends as the last bracket outside strings that has only blanks after it. "\"a\": {" gains
// one unit; "{ }" does not, since "}" comes last.
std::string TJsonOutline::IndentAfter(std::string_view previousLine, std::string_view unit) {
    std::size_t blanks = 0;
    while (blanks < previousLine.size() && (previousLine[blanks] == ' ' || previousLine[blanks] == '\t'))
        ++blanks;
    std::string indent(previousLine.substr(0, blanks));
    char last = 0;
    Brackets(previousLine, 0, previousLine.size(), [&](std::size_t i, char c) {
        const std::string_view rest = previousLine.substr(i + 1);
        if (rest.find_first_not_of(" \t") == std::string_view::npos) last = c;
    });
    if (IsOpen(last)) indent += unit;
    return indent;
}

// Looks at the first 1000 lines: lines starting with a tab count as tab lines, and lines starting
// with spaces then text count as space lines.
std::string TJsonOutline::IndentUnit(std::string_view text) {
    std::size_t tabs = 0, spaced = 0, least = 0;
    std::size_t start = 0;
    for (int lines = 0; start < text.size() && lines < 1000; ++lines) {
        const std::size_t end = LineEnd(text, start);
        if (start < end && text[start] == '\t') {
            ++tabs;
        } else if (start < end && text[start] == ' ') {
            std::size_t n = 0;
            while (start + n < end && text[start + n] == ' ') ++n;
            if (start + n < end) {  // blank lines tell nothing
                ++spaced;
                // least is 0 only before the first space line, since n is at least 1 here; lines
                // indented 2, 4 and 6 give two spaces.
                least = least == 0 ? n : std::min(least, n);
            }
        }
        start = NextLine(text, end);
    }
    if (spaced == 0 || tabs >= spaced) return "\t";
    return std::string(std::min<std::size_t>(least, 8), ' ');
}
