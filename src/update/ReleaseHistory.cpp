/*
 * Turns a release history text into RELEASE_HISTORY. Tabs become blanks and the text is cut into
 * lines. Each line starting with a digit opens a release, and the lines after it become that
 * release's changes. Reading stops at the first header that is malformed or not newer than the
 * installed version, so only the releases above it are kept, in text order.
 */
#include "update/ReleaseHistory.h"

#include "platform/Cp1251.h"
#include "storage/AppSettings.h"

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR, LF and CRLF each end one line, and a CRLF pair counts once: "a", CRLF, CRLF, "b"
        // gives "a", an empty line and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A text ending in a terminator adds no empty last line.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string ExpandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each tab becomes four blanks wherever it stands; there are no tab stops.
        if (c == '\t')
            out += "    ";
        else
            out += c;
    }
    return out;
}

// Blanks only: a control character at the end of a date is part of the text.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps the low 16 bits of the TextToInt result, so 65537 gives 1.
std::uint16_t Part(std::string_view text) { return static_cast<std::uint16_t>(TextToInt(text) & 0xFFFF); }

// False when the header has fewer than three dots in the part looked at.
bool ReadHeader(std::string_view line, FILE_VERSION& version, std::string& date) {
    // Only the first 63 bytes are looked at; dots, numbers and date beyond them are ignored.
    std::string_view head = line.substr(0, 63);
    std::size_t dots[3];
    std::size_t from = 0;
    for (std::size_t& d : dots) {
        d = head.find('.', from);
        if (d == std::string_view::npos) return false;
        from = d + 1;
    }
    version.Major = Part(head);
    version.Minor = Part(head.substr(dots[0] + 1));
    version.Release = Part(head.substr(dots[1] + 1));
    version.Build = Part(head.substr(dots[2] + 1));
    std::size_t open = head.find('(', dots[2] + 1);
    // The date runs from the first '(' after the third dot to the end of the 63 bytes, parentheses
    // included, with outer blanks trimmed; with no '(' it is empty.
    date = open == std::string_view::npos ? std::string() : std::string(Trim(head.substr(open)));
    return true;
}

}  // namespace

bool IsNewerVersion(const FILE_VERSION& a, const FILE_VERSION& b) {
    auto high = [](const FILE_VERSION& v) {
        return static_cast<std::int32_t>(std::uint32_t(v.Major) << 16 | v.Minor);
    };
    auto low = [](const FILE_VERSION& v) { return std::uint32_t(v.Release) << 16 | v.Build; };
    if (high(a) != high(b)) return high(a) > high(b);
    return low(a) > low(b);
}

std::string VersionText(const FILE_VERSION& v) {
    return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Release) + "." +
           std::to_string(v.Build);
}

int ChangeImageIndex(char marker) {
    constexpr std::string_view markers = "+*-@!.#$%^";
    std::size_t at = markers.find(marker);
    // The marker's place in the list, counted from 1: '+' gives 1 and '*' gives 2; any other byte
    // gives kOtherChangeImage.
    return at == std::string_view::npos ? kOtherChangeImage : static_cast<int>(at) + 1;
}

RELEASE_HISTORY ParseReleaseHistory(std::string_view text, const FILE_VERSION& installed) {
    RELEASE_HISTORY history;
    for (const std::string& line : SplitLines(ExpandTabs(text))) {
        // Lines shorter than two bytes, empty ones included, are skipped.
        if (line.size() < 2) continue;
        if (line[0] >= '0' && line[0] <= '9') {
            RELEASE_ENTRY entry;
            if (!ReadHeader(line, entry.Version, entry.Date)) break;
            if (!IsNewerVersion(entry.Version, installed)) break;
            // The first release kept gives LatestVersion, so the text is taken as newest first.
            if (history.Releases.empty()) history.LatestVersion = entry.Version;
            entry.HeaderText = std::string("Версия: "_w) + VersionText(entry.Version) +
                               std::string("  Дата: "_w) + entry.Date;
            history.Releases.push_back(std::move(entry));
            continue;
        }
        if (history.Releases.empty()) continue;
        // The change text starts at the third byte, dropping the marker and the byte after it: "+
        // Added" gives "Added" with image 1. Change lines before the first header are ignored.
        history.Releases.back().Changes.push_back({line.substr(2), ChangeImageIndex(line[0])});
    }
    return history;
}
