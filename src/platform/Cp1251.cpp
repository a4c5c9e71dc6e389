/*
 * Converts text between Windows-1251 single bytes and UTF-8, using the cp1251 tables for each byte
 * and code point. DecodeUtf8 is the one UTF-8 reader; the 1251 conversion, the validity test and
 * the search for unmappable characters all rely on it. TextBytesToUtf8 and TextBytesTo1251 guess
 * the input's encoding: bytes that form valid UTF-8 are taken as UTF-8, anything else as 1251.
 * CharsOutside1251 reports where a UTF-8 text holds characters that 1251 cannot represent, and
 * CharsOutside1251Utf8 joins that report into one message.
 */
#include "platform/Cp1251.h"

// The code point picks one to four bytes. For example, U+0416 is below 0x800, so it gives
// 0xC0|0x10 = 0xD0, then 0x80|0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    // This copy of AppendUtf8's encoding has no four-byte branch, so it relies on ToUnicode
    // returning only code points below 0x10000.
    for (char ch : text) {
        char32_t cp = cp1251::ToUnicode(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], with its code point; 0 when invalid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { cp = c; return 1; }
    std::size_t len;
    char32_t min;
    // The lead byte's high bits give the length and its payload bits. min rejects overlong forms:
    // C0 80 decodes to 0, which is below 0x80, so it returns 0.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Code points beyond U+10FFFF and UTF-16 surrogate values are invalid, even when well formed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(text, i, cp);
        // An invalid byte is copied through unchanged, one byte at a time. Bytes that are already
        // in 1251 inside mixed input therefore survive.
        if (len == 0) {
            out += text[i++];
            continue;
        }
        int b = cp1251::FromUnicode(cp);
        // FromUnicode returns a negative value when no 1251 byte exists for the code point; that
        // character becomes '?'.
        out += b < 0 ? '?' : char(b);
        i += len;
    }
    return out;
}

std::string UpperCase1251(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = cp1251::Upper(c);
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Pure ASCII is valid UTF-8, so both helpers return it unchanged.
std::string TextBytesToUtf8(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

std::string TextBytesTo1251(std::string_view bytes) {
    return IsValidUtf8(bytes) ? Utf8ToCp1251(bytes) : std::string(bytes);
}

std::vector<TOutside1251> CharsOutside1251(std::string_view utf8, std::size_t max) {
    std::vector<TOutside1251> found;
    int line = 1, column = 1;
    // The search stops once max findings are collected. Columns count characters, not bytes, and
    // CR LF counts as a single line break.
    for (std::size_t i = 0; i < utf8.size() && found.size() < max;) {
        const char c = utf8[i];
        if (c == '\n' || c == '\r') {
            i += c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
            ++line;
            column = 1;
            continue;
        }
        char32_t cp;
        std::size_t len = DecodeUtf8(utf8, i, cp);
        // An invalid byte advances one column but is not reported.
        if (len == 0) len = 1;
        else if (cp1251::FromUnicode(cp) < 0) found.push_back({std::string(utf8.substr(i, len)), line, column});
        i += len;
        ++column;
    }
    return found;
}

std::string CharsOutside1251Utf8(const std::vector<TOutside1251>& chars) {
    std::string out;
    for (const TOutside1251& c : chars) {
        if (!out.empty()) out += ", ";
        // Each entry is written as the character in guillemets, followed by its line and column.
        out += "«" + c.character + "» (строка " + std::to_string(c.line) + ", столбец " +
               std::to_string(c.column) + ")";
    }
    return out;
}
