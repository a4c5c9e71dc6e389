// The configuration check. The rules come in one table; until they do, the
// check reports what the JSON reader refuses.
#include "check/ConfigChecker.h"

#include <algorithm>
#include <exception>

#include "json/EJSONException.h"
#include "json/TJSONStream.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"

namespace {

// The byte offset a reader message names (the number after its last "pos ").
std::size_t OffsetOf(std::string_view message) {
    std::size_t at = message.rfind("pos ");
    std::size_t offset = 0;
    if (at == std::string_view::npos) return 0;
    for (at += 4; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at)
        offset = offset * 10 + std::size_t(message[at] - '0');
    return offset;
}

void Place(TFinding& finding, std::string_view bytes) {
    finding.Line = 1;
    finding.Column = 1;
    const std::size_t end = std::min(finding.Offset, bytes.size());
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n' || (c == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))) {
            ++finding.Line;
            finding.Column = 1;
        } else if (c != '\r' && (c & 0xC0) != 0x80) {
            ++finding.Column;
        }
    }
}

}  // namespace

std::vector<TFinding> CheckConfigurationDocument(std::string_view bytes) {
    std::vector<TFinding> findings;
    try {
        TJSONValue root;
        TJSONStream stream(bytes);
        root.LoadFromStream(stream, {});
    } catch (const std::exception& e) {
        TFinding f;
        f.Rule = "json-syntax";
        f.Message = e.what();
        f.Offset = OffsetOf(f.Message);
        Place(f, bytes);
        findings.push_back(std::move(f));
    }
    return findings;
}

std::vector<std::vector<TFinding>> CheckRegisterDocuments(const std::vector<TRegisterDocument>& documents) {
    std::vector<std::vector<TFinding>> result;
    result.reserve(documents.size());
    for (const TRegisterDocument& d : documents)
        result.push_back(d.HasDocument ? CheckConfigurationDocument(d.Bytes) : std::vector<TFinding>{});
    return result;
}

TFindingCounts CountFindings(const std::vector<TFinding>& findings) {
    TFindingCounts counts;
    for (const TFinding& f : findings) {
        if (f.Severity == TFindingSeverity::Error) ++counts.Errors;
        else if (f.Severity == TFindingSeverity::Warning) ++counts.Warnings;
        else ++counts.Notes;
    }
    return counts;
}

bool HasErrors(const std::vector<TFinding>& findings) { return CountFindings(findings).Errors > 0; }

std::string FirstErrorsText(const std::vector<TFinding>& findings, int max) {
    std::string text;
    int shown = 0;
    for (const TFinding& f : findings) {
        if (f.Severity != TFindingSeverity::Error || shown == max) continue;
        if (!text.empty()) text += "\n";
        text += std::string("строка "_w) + std::to_string(f.Line) + std::string(", столбец "_w) +
                std::to_string(f.Column) + ": " + f.Message;
        ++shown;
    }
    return text;
}
