/*
 * Builds what the compare view shows: each document as lines with their break kind, a line edit
 * script, and a note on breaks or encodings that differ. In the default mode each document is
 * decoded whole by TTextFileCodec, and the diff runs over the decoded line texts without their
 * breaks. In exact mode the diff runs over the raw byte lines with their breaks, and each line is
 * decoded alone only for display. The note is worked out from the raw bytes in both modes, so it
 * names break and encoding differences even when every line text compares equal.
 */
#include "history/DocumentCompare.h"

#include "editor/TTextFileCodec.h"
#include "platform/Cp1251.h"

namespace {

// CR LF is checked before a lone LF or CR so that a Windows break is named once. A line from
// SplitLines ends in at most one break, and a last line without one gives empty.
std::string_view BreakOf(std::string_view line) {
    if (line.ends_with("\r\n")) return "CR LF";
    if (line.ends_with('\n')) return "LF";
    if (line.ends_with('\r')) return "CR";
    return {};
}

// Strips every trailing CR and LF, so "a\r\n" and "a\r" both give "a".
std::string_view WithoutBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// Decodes the whole text only to read the detected encoding. The decoded text is thrown away.
TTextFileCodec::Encoding EncodingOf(std::string_view bytes) {
    TTextFileCodec::Format format;
    TTextFileCodec::Decode(bytes, format);  // the one place that tells the encoding
    return format.encoding;
}

// Lines of an editor text (UTF-8); the text's own breaks are kept on each line.
std::vector<TCompareLine> LinesOf(std::string_view text, bool decodeEach) {
    std::vector<TCompareLine> lines;
    // Each split line keeps its break for BreakOf. With decodeEach (exact mode) the text is still
    // raw bytes, so each line is decoded alone with a fresh format. Otherwise the text is already
    // decoded and only the break is cut.
    for (std::string_view line : SplitLines(text)) {
        TCompareLine l;
        l.brk = BreakOf(line);
        if (decodeEach) {
            TTextFileCodec::Format format;
            l.text = TTextFileCodec::Decode(WithoutBreak(line), format);
        } else {
            l.text = std::string(WithoutBreak(line));
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// An empty text counts as ASCII. Any byte of 0x80 or above makes the result false.
bool IsAscii(std::string_view bytes) {
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

}  // namespace

// Skips lines without a break (only a last line can lack one) and keeps the first kind seen. It
// returns the mixed-breaks text at the first line whose kind differs. For example "a\r\nb\nc" is
// mixed, "a\nb" gives "LF", and "abc" gives empty.
std::string LineBreakKinds(std::string_view bytes) {
    std::string_view first;
    for (std::string_view line : SplitLines(bytes)) {
        const std::string_view b = BreakOf(line);
        if (b.empty()) continue;
        if (first.empty())
            first = b;
        else if (b != first)
            return std::string("смешанные"_w);
    }
    return std::string(first);
}

std::string TextEncodingName(std::string_view bytes) {
    using E = TTextFileCodec::Encoding;
    switch (EncodingOf(bytes)) {
        case E::Utf8:
            return "UTF-8";
        case E::Utf8Bom:
            return std::string("UTF-8 с меткой"_w);
        case E::Utf16LE:
            return "UTF-16 LE";
        case E::Utf16BE:
            return "UTF-16 BE";
        // Ansi leaves the switch and takes the name after it, as does any other value.
        case E::Ansi:
            break;
    }
    return "Windows-1251";
}

TDocumentCompare CompareDocuments(std::string_view oldBytes, std::string_view newBytes, bool exact) {
    TDocumentCompare c;
    // Exact mode diffs raw byte lines, so "a\r\n" and "a\n" differ. The shown lines are decoded
    // one by one, so their indexes stay aligned with the script.
    if (exact) {
        const auto oldLines = SplitLines(oldBytes), newLines = SplitLines(newBytes);
        c.script = DiffLines(oldLines, newLines);
        c.oldLines = LinesOf(oldBytes, true);
        c.newLines = LinesOf(newBytes, true);
    } else {
        // The default mode decodes each side whole and then splits it, so the script's indexes
        // refer to decoded lines. The views in a and b point into the texts of c's lines, which
        // stay unchanged while DiffLines runs.
        TTextFileCodec::Format oldFormat, newFormat;
        const std::string oldText = TTextFileCodec::Decode(oldBytes, oldFormat);
        const std::string newText = TTextFileCodec::Decode(newBytes, newFormat);
        c.oldLines = LinesOf(oldText, false);
        c.newLines = LinesOf(newText, false);
        std::vector<std::string_view> a, b;
        a.reserve(c.oldLines.size());
        b.reserve(c.newLines.size());
        for (const TCompareLine& l : c.oldLines) a.push_back(l.text);
        for (const TCompareLine& l : c.newLines) b.push_back(l.text);
        c.script = DiffLines(a, b);
    }

    // The breaks note is added only when both sides have breaks and they differ, for example CR LF
    // against LF. A one-line document without a break never adds it.
    const std::string oldBreaks = LineBreakKinds(oldBytes), newBreaks = LineBreakKinds(newBytes);
    if (!oldBreaks.empty() && !newBreaks.empty() && oldBreaks != newBreaks) {
        c.note += std::string("Переводы строк различаются (было "_w) + oldBreaks + std::string(", стало "_w) +
                  newBreaks + ")" + (exact ? "." : std::string(": строки сравниваются без них."_w));
    }
    // The encodings note needs a non-ASCII byte on both sides. An ASCII file against a 1251 file
    // adds no note, even though their names differ.
    const std::string oldEncoding = TextEncodingName(oldBytes), newEncoding = TextEncodingName(newBytes);
    // Plain ASCII reads the same in every encoding without a mark.
    if (oldEncoding != newEncoding && !IsAscii(oldBytes) && !IsAscii(newBytes)) {
        // A line feed separates this sentence from the breaks sentence only when that one was
        // written.
        if (!c.note.empty()) c.note += '\n';
        c.note += std::string("Кодировки различаются (было "_w) + oldEncoding + std::string(", стало "_w) +
                  newEncoding + ")" + (exact ? "." : std::string(": сравнивается прочитанный текст."_w));
    }
    return c;
}
