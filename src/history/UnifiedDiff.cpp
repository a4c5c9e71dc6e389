/*
 * Produces unified diff text from two byte documents. Both are split into lines that keep their
 * breaks, DiffLines gives the edit script, and hunks are cut by scanning for runs of changes and
 * widening them by the context. Running counts of old and new lines before each script position
 * give each header's start and count. Breaks are stripped on output and named after each changed
 * line when the sides' kinds differ or either mixes them.
 */
#include "history/UnifiedDiff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "history/LineDiff.h"
#include "platform/Cp1251.h"

namespace {

// Bit flags, so a document's kinds can be ORed together; e.g. LF and CR LF lines give 3.
enum TBreak : unsigned { kNone = 0, kLf = 1, kCrLf = 2, kCr = 4 };

TBreak BreakOf(std::string_view line) {
    // CR LF is tested first, or its trailing LF would be read as a bare LF.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") return kCrLf;
    if (!line.empty() && line.back() == '\n') return kLf;
    if (!line.empty() && line.back() == '\r') return kCr;
    return kNone;
}

unsigned BreakKinds(const std::vector<std::string_view>& lines) {
    unsigned kinds = 0;
    for (std::string_view l : lines) kinds |= BreakOf(l);
    return kinds;
}

// True for zero or one bit set, since kinds & (kinds - 1) clears the lowest bit: 2 gives 0, 3
// gives 2.
bool SingleKind(unsigned kinds) { return (kinds & (kinds - 1)) == 0; }

// A non-empty range starts at the 1-based first line; an empty one names the line before it. E.g.
// (4, 2) gives "5,2", (4, 1) gives "5", (4, 0) gives "4,0".
std::string Range(int before, int count) {
    std::string s = std::to_string(count > 0 ? before + 1 : before);
    if (count != 1) s += "," + std::to_string(count);
    return s;
}

void AppendLine(std::string& out, char prefix, std::string_view line, bool markBreak) {
    const TBreak b = BreakOf(line);
    out += prefix;
    // Cuts 2, 1 or 0 bytes of break.
    out += line.substr(0, line.size() - (b == kCrLf ? 2 : b == kNone ? 0 : 1));
    if (markBreak) out += b == kLf ? " [LF]" : b == kCrLf ? " [CR LF]" : b == kCr ? " [CR]" : "";
    out += '\n';
    if (b == kNone) {
        out += kNoFinalLineBreak;
        out += '\n';
    }
}

}  // namespace

std::string UnifiedDiff(std::string_view oldLabel, std::string_view newLabel, std::string_view oldText,
                        std::string_view newText, int context) {
    if (oldText == newText) return {};
    context = std::max(context, 0);
    const std::vector<std::string_view> a = SplitLines(oldText), b = SplitLines(newText);
    const std::vector<TDiffLine> script = DiffLines(a, b);
    const unsigned kindsA = BreakKinds(a), kindsB = BreakKinds(b);
    // A side without line breaks (empty, or one unended line) says nothing about its kind.
    const bool markBreaks =
        (kindsA != 0 && kindsB != 0 && kindsA != kindsB) || !SingleKind(kindsA) || !SingleKind(kindsB);

    std::string out = "--- " + std::string(oldLabel) + "\n+++ " + std::string(newLabel) + "\n";
    const std::size_t n = script.size();
    // Old and new lines before each script position.
    std::vector<int> oldBefore(n + 1, 0), newBefore(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        oldBefore[i + 1] = oldBefore[i] + (script[i].Kind != TDiffKind::Added);
        newBefore[i + 1] = newBefore[i] + (script[i].Kind != TDiffKind::Removed);
    }
    const std::size_t ctx = std::size_t(context);
    std::size_t i = 0;
    while (i < n) {
        while (i < n && script[i].Kind == TDiffKind::Same) ++i;
        if (i == n) break;
        // The hunk starts ctx rows before its first change, clamped at 0.
        const std::size_t start = i > ctx ? i - ctx : 0;
        // The hunk runs on while the next change is at most twice the context away.
        std::size_t changeEnd = i;
        for (;;) {
            while (changeEnd < n && script[changeEnd].Kind != TDiffKind::Same) ++changeEnd;
            std::size_t next = changeEnd;
            while (next < n && script[next].Kind == TDiffKind::Same) ++next;
            // E.g. with ctx 3, a gap of 6 same rows joins two changes and a gap of 7 starts a new
            // hunk; same rows up to the end also stop the scan.
            if (next == n || next - changeEnd > 2 * ctx) break;
            changeEnd = next;
        }
        const std::size_t end = std::min(n, changeEnd + ctx);
        out += "@@ -" + Range(oldBefore[start], oldBefore[end] - oldBefore[start]) + " +" +
               Range(newBefore[start], newBefore[end] - newBefore[start]) + " @@\n";
        for (std::size_t k = start; k < end; ++k) {
            const TDiffLine& l = script[k];
            switch (l.Kind) {
                case TDiffKind::Same:
                    AppendLine(out, ' ', a[std::size_t(l.OldLine)], false);
                    break;
                case TDiffKind::Removed:
                    AppendLine(out, '-', a[std::size_t(l.OldLine)], markBreaks);
                    break;
                case TDiffKind::Added:
                    AppendLine(out, '+', b[std::size_t(l.NewLine)], markBreaks);
                    break;
            }
        }
        // The gap to the next change exceeded 2 * ctx, so the next hunk starts after this end and
        // hunks never overlap.
        i = end;
    }
    return out;
}
