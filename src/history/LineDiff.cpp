// Line diff: lines are numbered by content, the common head and tail are cut
// off, lines found on one side only are taken out (they can never match), and
// Wu–Manber–Myers O(NP) from dtl matches what is left.
#include "history/LineDiff.h"

#include <dtl/dtl.hpp>
#include <string_view>
#include <unordered_map>
#include <utility>

// A line ends at an LF, or at a CR not followed by LF, so CR LF ends one line. For example
// "a\r\nb\rc" gives "a\r\n", "b\r" and "c". The views point into text, which must outlive the
// result.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (!lineEnd) continue;
        lines.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    // Adds a last line that has no break. A text ending in a break adds nothing more, so "a\n" has
    // one line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Matched (old, new) line pairs of a longest common subsequence of a and b,
// in increasing order, offset by the given bases.
void MatchMiddle(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int aBase, int bBase,
                 std::size_t idCount, Pairs& matches) {
    // Flags by id which lines occur on each side. Ids run densely from 0, as DiffLines hands them
    // out, so idCount covers each one.
    std::vector<unsigned char> inA(idCount, 0), inB(idCount, 0);
    for (unsigned id : a) inA[id] = 1;
    for (unsigned id : b) inB[id] = 1;
    std::vector<unsigned> ra, rb;
    std::vector<int> raIndex, rbIndex;
    // Keeps only lines that also occur on the other side, with their real line numbers, since a
    // one-sided line cannot be in a common subsequence. For example a = [x, y, z] and b = [z, w,
    // x] give ra = [x, z] and rb = [z, x].
    for (std::size_t i = 0; i < a.size(); ++i)
        if (inB[a[i]]) {
            ra.push_back(a[i]);
            raIndex.push_back(aBase + int(i));
        }
    for (std::size_t j = 0; j < b.size(); ++j)
        if (inA[b[j]]) {
            rb.push_back(b[j]);
            rbIndex.push_back(bBase + int(j));
        }
    // When nothing is common there are no matches, and the middle becomes removals and additions.
    if (ra.empty() || rb.empty()) return;

    dtl::Diff<unsigned, std::vector<unsigned>> diff(ra, rb);
    diff.compose();
    // dtl gives 1-based indexes into ra and rb, hence the -1 before mapping back through raIndex
    // and rbIndex.
    for (const auto& [elem, info] : diff.getSes().getSequence()) {
        if (info.type != dtl::SES_COMMON) continue;
        matches.emplace_back(raIndex[std::size_t(info.beforeIdx - 1)],
                             rbIndex[std::size_t(info.afterIdx - 1)]);
    }
}

}  // namespace

std::vector<TDiffLine> DiffLines(const std::vector<std::string_view>& oldLines,
                                 const std::vector<std::string_view>& newLines) {
    const int n = int(oldLines.size()), m = int(newLines.size());
    int head = 0;
    while (head < n && head < m && oldLines[std::size_t(head)] == newLines[std::size_t(head)]) ++head;
    // The tail is bounded by n-head and m-head, so it never overlaps the head. For example old [a,
    // b, a] and new [a, a] give head 1 and tail 1, leaving [b] only on the old side, so no middle
    // diff runs.
    int tail = 0;
    while (tail < n - head && tail < m - head &&
           oldLines[std::size_t(n - 1 - tail)] == newLines[std::size_t(m - 1 - tail)])
        ++tail;

    Pairs matches;
    for (int i = 0; i < head; ++i) matches.emplace_back(i, i);
    if (head < n - tail && head < m - tail) {
        // One id map serves both sides, so equal lines get equal ids. Ids are given in order of
        // first sight, so ids.size() is the count MatchMiddle needs.
        std::unordered_map<std::string_view, unsigned> ids;
        auto number = [&](int from, int to, const std::vector<std::string_view>& lines) {
            std::vector<unsigned> out;
            out.reserve(std::size_t(to - from));
            for (int i = from; i < to; ++i)
                out.push_back(ids.try_emplace(lines[std::size_t(i)], unsigned(ids.size())).first->second);
            return out;
        };
        const std::vector<unsigned> a = number(head, n - tail, oldLines);
        const std::vector<unsigned> b = number(head, m - tail, newLines);
        MatchMiddle(a, b, head, head, ids.size(), matches);
    }
    // Tail pairs come last, which keeps the matches increasing on both sides.
    for (int k = tail; k > 0; --k) matches.emplace_back(n - k, m - k);

    std::vector<TDiffLine> script;
    // Reserves a guess of the script's length: the longer side plus an eighth of the shorter.
    script.reserve(std::size_t(n > m ? n : m) + std::size_t(n < m ? n : m) / 8);
    int i = 0, j = 0;
    // Emits removals, then additions, up to the next match, so within each change run removed
    // lines come before added ones. For example matches (0,0) and (2,1) with n=3 and m=2 give Same
    // 0/0, Removed 1, Same 2/1.
    auto gap = [&](int toOld, int toNew) {
        for (; i < toOld; ++i) script.push_back({TDiffKind::Removed, i, -1});
        for (; j < toNew; ++j) script.push_back({TDiffKind::Added, -1, j});
    };
    for (const auto& [oi, nj] : matches) {
        gap(oi, nj);
        script.push_back({TDiffKind::Same, i++, j++});
    }
    // Flushes the lines after the last match on each side.
    gap(n, m);
    return script;
}

// A run starts at a change entry that is first or follows a Same entry. For example kinds Same,
// Removed, Added, Same, Added give starts 1 and 4.
std::vector<std::size_t> ChangeStarts(const std::vector<TDiffLine>& script) {
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < script.size(); ++k)
        if (script[k].Kind != TDiffKind::Same && (k == 0 || script[k - 1].Kind == TDiffKind::Same))
            starts.push_back(k);
    return starts;
}
