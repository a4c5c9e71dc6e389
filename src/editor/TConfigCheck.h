// The editor's live check: the text as it would be saved, read by the JSON
// reader and the configuration walk into records of its own (the
// application's MainData and BuildingData stay untouched), so it may run on
// any thread. Also the mapping of offsets to lines and columns it shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <vector>

#include "check/ConfigChecker.h"
#include "editor/TTextFileCodec.h"

struct TTextPosition {
    std::size_t line = 1;    // 1-based
    std::size_t column = 1;  // 1-based, in characters of the UTF-8 text
    bool operator==(const TTextPosition&) const = default;
};

// A finding of the configuration check placed in the editor text.
struct TEditorFinding {
    TFinding finding;        // line and column as the editor counts them
    std::size_t begin = 0;   // its range in the editor text (UTF-8 bytes)
    std::size_t end = 0;
};

struct TConfigCheck {
    bool ok = false;
    std::string message;         // the reader's or the walk's message, as raised
    bool hasPosition = false;    // the message named a byte offset
    std::size_t textOffset = 0;  // that offset in the editor text
    TTextPosition position;      // and its line and column
    std::string summary;         // when ok: broker and block count (1251)
    std::vector<TEditorFinding> findings;  // the configuration check's, in text order
    std::vector<TDocumentNote> notes;      // hover texts, offsets in the editor text
    TFindingCounts counts;

    // "Ошибок нет, предупреждений: 2" (1251): the counts of the findings.
    std::string CountsText() const;

    // The status line's text (1251): the summary, or the fault with its place.
    std::string StatusText() const;
};

// Line and column of a byte offset of UTF-8 text (clamped to the text); line
// breaks are CR LF, LF or CR.
TTextPosition TextPosition(std::string_view text, std::size_t offset);

// The byte offset a reader message names (the number after its last "pos "); false when none.
bool ReportedOffset(std::string_view message, std::size_t& offset);

// Checks the editor text (UTF-8) encoded as `format` would save it; never raises.
TConfigCheck CheckConfigurationText(std::string_view text, const TTextFileCodec::Format& format);
