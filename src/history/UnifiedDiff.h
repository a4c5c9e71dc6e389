// A unified diff of two byte documents (1251 text, line breaks as they are),
// as text for the terminal: the command line prints it, a patch tool reads it.
#pragma once

#include <string>
#include <string_view>

#include "platform/Cp1251.h"

// Lines of unchanged text shown around each change.
inline constexpr int kUnifiedDiffContext = 3;

// The note after a line that has no line break, the last line of a text.
inline constexpr std::string_view kNoFinalLineBreak = "\\ Нет перевода строки в конце файла"_w;

// "--- oldLabel", "+++ newLabel", then hunks "@@ -l,n +l,n @@" (",n" left out
// for one line; l is the line before the hunk when n is 0) with `context` lines
// around each change; changes closer than twice the context share a hunk.
// Every line is shown without its own line break and ends in LF, so the text
// reads the same whatever the documents' line breaks; a line with no break is
// followed by kNoFinalLineBreak. When the documents' line breaks differ (one
// uses another kind, or either mixes kinds), every removed and added line is
// marked with its break: " [LF]", " [CR LF]" or " [CR]". Empty when the two
// documents are byte for byte the same.
std::string UnifiedDiff(std::string_view oldLabel, std::string_view newLabel, std::string_view oldText,
                        std::string_view newText, int context = kUnifiedDiffContext);
