// The configuration check: what the lenient reading of an mqtt.json would make
// of a document, as findings with their place, rule and message. A separate
// reader of the same tree: it never changes the document nor the records that
// the configuration walk fills.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TFindingSeverity { Error, Warning, Note };

struct TFinding {
    TFindingSeverity Severity = TFindingSeverity::Error;
    std::string Rule;          // stable id in English: "json-syntax", "port-range", "unknown-member", ...
    std::string Message;       // Russian (1251)
    std::size_t Offset = 0;    // byte offset in the document
    std::size_t Length = 0;    // bytes the finding covers from Offset (0: a point)
    std::size_t Line = 1;      // 1-based
    std::size_t Column = 1;    // 1-based, in characters as the editor counts them
    std::string Path;          // "buildings/0/devices/2/topics/LFT/1/MOD"; empty for the document
    std::string Suggestion;    // "host" for a slip of "hots"; empty when none
    std::size_t EndLine = 1;   // where Offset + Length falls, counted as Line and Column
    std::size_t EndColumn = 1;
};

struct TFindingCounts {
    int Errors = 0;
    int Warnings = 0;
    int Notes = 0;
};

// One document's bytes as stored (1251 or UTF-8).
std::vector<TFinding> CheckConfigurationDocument(std::string_view bytes);

// What a place of the document means to the reading, for a hover: the
// catalogue line of an "r" number, the meaning of a topic code or of an MQTT
// object's prefix.
struct TDocumentNote {
    std::size_t Offset = 0;  // byte range in the document
    std::size_t Length = 0;
    std::string Text;        // Russian (1251)
};
// The check as above, and the hover notes of the document (by offset) into notes.
std::vector<TFinding> CheckConfigurationDocument(std::string_view bytes, std::vector<TDocumentNote>* notes);

// A controller's document for the rules across the register.
struct TRegisterDocument {
    std::string Name;        // the controller's name (1251)
    int MqttId = 0;
    int MqttIndex = 0;
    bool HasDocument = false;  // false: no mqtt.json (not checked)
    std::string Bytes;
};
// The findings of each document (same order as given), the rules across documents included.
std::vector<std::vector<TFinding>> CheckRegisterDocuments(const std::vector<TRegisterDocument>& documents);

TFindingCounts CountFindings(const std::vector<TFinding>& findings);
bool HasErrors(const std::vector<TFinding>& findings);
// "строка L, столбец C: message" of the first `max` errors, one a line (1251).
std::string FirstErrorsText(const std::vector<TFinding>& findings, int max = 3);

// The question before writing a document with errors (1251): "В документе есть
// ошибки:", the first errors with their line and column, "Всё равно записать?".
std::string WriteWithErrorsQuestion(const std::vector<TFinding>& findings);
