// The check reads the bytes the file would get, so that its offsets are the
// ones opening the saved file would report, and maps them back through the codec.
#include "editor/TConfigCheck.h"

#include <algorithm>
#include <exception>

#include "config/BUILDING_DATA.h"
#include "config/ConfigurationDocument.h"
#include "config/DEVICE_LIST.h"
#include "config/MAIN_DATA.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"

namespace {

// The message without its offset: " at pos N" (or " pos N") is said as a line and column.
std::string WithoutOffset(std::string_view message) {
    // The last "pos " is found. In "x at pos 17" the " at " before it moves the cut to the "a",
    // and the trailing spaces are trimmed, giving "x". In "format pos 3" no " at " precedes it, so
    // only the space goes, giving "format".
    std::size_t at = message.rfind("pos ");
    if (at == std::string_view::npos) return std::string(message);
    if (at >= 4 && message.substr(at - 4, 4) == " at ") at -= 3;  // not the "at" of "format"
    while (at > 0 && message[at - 1] == ' ') --at;
    return std::string(message.substr(0, at));
}

// Byte offsets of the saved bytes turned into offsets of the editor text, in place.
void ToTextOffsets(std::string_view bytes, std::string_view text, const TTextFileCodec::Format& format,
                   std::vector<std::size_t*> offsets) {
    using E = TTextFileCodec::Encoding;
    if (format.encoding == E::Utf8 || format.encoding == E::Utf8Bom) {
        // In UTF-8 the offsets are used as they stand, clamped to the text length.
        for (std::size_t* o : offsets) *o = std::min(*o, text.size());
        return;
    }
    if (format.encoding != E::Ansi) {
        // Other multi-byte encodings map each offset through the codec separately.
        for (std::size_t* o : offsets) *o = TTextFileCodec::TextOffset(bytes, format, *o);
        return;
    }
    // 1251: one byte is one character of one to three UTF-8 bytes.
    std::sort(offsets.begin(), offsets.end(), [](const std::size_t* a, const std::size_t* b) { return *a < *b; });
    std::size_t i = 0, t = 0;
    for (std::size_t* o : offsets) {
        for (; i < *o && i < bytes.size(); ++i) {
            const char32_t cp = cp1251::ToUnicode(static_cast<unsigned char>(bytes[i]));
            // The UTF-8 length of each decoded character: 1 below U+0080, 2 below U+0800, 3
            // otherwise.
            t += cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
        }
        *o = std::min(t, text.size());
    }
}

}  // namespace

// The line rises by one at each break and the column restarts at 1. So in "ab\r\ncd", offset 5
// (the d) is one line down at column 2.
TTextPosition TextPosition(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    TTextPosition p;
    for (std::size_t i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lone CR is a break, but the CR of a CRLF is skipped, so the pair counts once.
        if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) {
            ++p.line;
            p.column = 1;
        } else if (c != '\r' && (c & 0xC0) != 0x80) {
            ++p.column;
        }
    }
    return p;
}

bool ReportedOffset(std::string_view message, std::size_t& offset) {
    // The number after the last "pos " is read: "at pos 42" gives 42, while "pos x" gives false
    // because no digit follows.
    std::size_t at = message.rfind("pos ");
    if (at == std::string_view::npos) return false;
    at += 4;
    std::size_t end = at;
    offset = 0;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') {
        // Stops before offset * 10 + 9 could overflow size_t.
        if (offset > (std::size_t(-1) - 9) / 10) return false;
        offset = offset * 10 + std::size_t(message[end] - '0');
        ++end;
    }
    return end != at;
}

TConfigCheck CheckConfigurationText(std::string_view text, const TTextFileCodec::Format& format) {
    TConfigCheck result;
    const std::string bytes = TTextFileCodec::Encode(text, format);
    {
        // Findings and notes come back in byte offsets of the encoded bytes and are mapped to text
        // offsets below.
        std::vector<TFinding> findings = CheckConfigurationDocument(bytes, &result.notes);
        result.counts = CountFindings(findings);
        result.findings.reserve(findings.size());
        std::vector<std::size_t*> offsets;
        for (TFinding& f : findings) {
            // The end is computed before f is moved from.
            const std::size_t begin = f.Offset, end = f.Offset + f.Length;
            result.findings.push_back({std::move(f), begin, end});
        }
        // Pointers are taken only after result.findings stops growing, so no reallocation can
        // invalidate them.
        for (TEditorFinding& f : result.findings) offsets.insert(offsets.end(), {&f.begin, &f.end});
        for (TDocumentNote& n : result.notes) {
            n.Length += n.Offset;  // the end, while the offsets move
            offsets.insert(offsets.end(), {&n.Offset, &n.Length});
        }
        ToTextOffsets(bytes, text, format, std::move(offsets));
        // The mapped end minus the mapped start gives the note's length in text units again.
        for (TDocumentNote& n : result.notes) n.Length -= n.Offset;
    }
    // A second pass runs the full parse and the configuration walk into local records, so MainData
    // and BuildingData are not touched. ok is set even when the findings hold errors.
    try {
        TJSONValue root;
        TJSONStream stream(bytes);
        root.LoadFromStream(stream, {});
        MAIN_DATA main;
        BUILDING_DATA building;
        DEVICE_LIST blocks;
        ReadConfiguration(root, main, building, blocks);
        result.ok = true;
        std::string broker =
            main.host.empty() ? std::string("не задан"_w) : main.host + ":" + std::to_string(main.port);
        result.summary = std::string("Сервер MQTT: "_w) + broker + ", " + std::string("блоков: "_w) +
                         std::to_string(blocks.Count());
    } catch (const std::exception& e) {
        result.message = e.what();
        std::size_t fileOffset = 0;
        // A message without "pos N" keeps hasPosition false, and the status then shows only the
        // message.
        if (ReportedOffset(result.message, fileOffset)) {
            result.hasPosition = true;
            result.textOffset = TTextFileCodec::TextOffset(bytes, format, fileOffset);
            result.position = TextPosition(text, result.textOffset);
        }
    }
    return result;
}

std::string TConfigCheck::CountsText() const {
    // For example, no errors and 2 warnings give "Ошибок нет, предупреждений: 2".
    std::string text = counts.Errors ? std::string("Ошибок: "_w) + std::to_string(counts.Errors)
                                     : std::string("Ошибок нет"_w);
    if (counts.Warnings) text += std::string(", предупреждений: "_w) + std::to_string(counts.Warnings);
    if (counts.Notes) text += std::string(", замечаний: "_w) + std::to_string(counts.Notes);
    return text;
}

std::string TConfigCheck::StatusText() const {
    // A successful walk shows the counts and the summary, even if findings were reported.
    if (ok) return CountsText() + ". " + summary;
    if (!hasPosition) return std::string("Ошибка: "_w) + message;
    // The position is said as a line and column, and the same offset is stripped from the message.
    return std::string("Ошибка в строке "_w) + std::to_string(position.line) + std::string(", столбец "_w) +
           std::to_string(position.column) + ": " + WithoutOffset(message);
}
