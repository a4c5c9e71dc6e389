// What the compare view sets side by side: two documents as lines, compared
// by default without their line breaks and as decoded text, so that a change
// of line breaks or of encoding alone does not bury the real edits; or exactly,
// byte for byte with the breaks. A note names the breaks and encodings that differ.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/LineDiff.h"

struct TCompareLine {
    std::string text;      // UTF-8, without its line break
    std::string_view brk;  // "CR LF", "LF", "CR", or empty for a last line without one
};

struct TDocumentCompare {
    std::vector<TCompareLine> oldLines, newLines;
    std::vector<TDiffLine> script;
    // 1251: what differs besides the lines (line breaks, encodings), one sentence
    // each, separated by a line feed; empty when the two agree.
    std::string note;
};

// Compares two documents. Not exact: each is decoded as the editor reads it
// (byte-order marks, else UTF-8 when valid, else 1251) and lines are equal when
// their texts are. Exact: lines are equal only when their bytes, break
// included, are; each line is shown decoded by itself.
TDocumentCompare CompareDocuments(std::string_view oldBytes, std::string_view newBytes, bool exact);

// The line breaks a document uses: "CR LF", "LF", "CR", "смешанные" (1251), or
// empty when it has none.
std::string LineBreakKinds(std::string_view bytes);
// The name of a document's text encoding as the editor reads it: "UTF-8",
// "UTF-8 с меткой" (1251), "UTF-16 LE", "UTF-16 BE" or "Windows-1251".
std::string TextEncodingName(std::string_view bytes);
