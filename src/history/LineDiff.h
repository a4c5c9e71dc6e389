// A line diff of two byte texts (documents as stored: 1251 bytes, line breaks
// as they are), for the history window and the compare view.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

enum class TDiffKind : unsigned char { Same, Removed, Added };

// One line of the edit script; 0-based line numbers, -1 on the side the line is not on.
struct TDiffLine {
    TDiffKind Kind;
    int OldLine;
    int NewLine;
    bool operator==(const TDiffLine&) const = default;
};

// The lines of a text, each with its own line break (LF, CR LF or a lone CR);
// the last line has none when the text does not end in one. An empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// A shortest edit script turning the old lines into the new ones: every line of
// both sides once, in order, and within each run of changes the removed lines
// before the added ones. Lines are equal only when their bytes, line break
// included, are equal.
std::vector<TDiffLine> DiffLines(const std::vector<std::string_view>& oldLines,
                                 const std::vector<std::string_view>& newLines);

// Indexes into the script where each run of changed lines starts.
std::vector<std::size_t> ChangeStarts(const std::vector<TDiffLine>& script);
