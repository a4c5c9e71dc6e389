// Edits of a JSON document that change one thing and leave every other byte as
// it was: the value at a path, a member added after its last sibling in the
// siblings' layout, a member removed with the comma that separated it, a member
// renamed. Paths are the '/'-separated paths of the JSON lookups
// ("mqtt/host", "buildings/0/devices/1/addr").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ZOREN_OBJECT;

enum class TJsonEditOp { Set, Remove, Rename };

struct TJsonEdit {
    TJsonEditOp Op = TJsonEditOp::Set;
    std::string Path;   // 1251
    std::string Value;  // Set: the value as JSON text (1251); Rename: the new member name (1251)
};

struct TJsonEditResult {
    bool Ok = false;       // false: Error says why, Text is empty
    bool Changed = false;  // false: the document already is as asked (Text equals it)
    std::string Text;      // the edited document
    std::string Error;     // 1251, naming the path
    // The one range that differs: Text[Offset, Offset+NewLength) replaced document[Offset, Offset+OldLength).
    std::size_t Offset = 0, OldLength = 0, NewLength = 0;
};

// Applies the edit to the document's bytes. A document that does not parse is
// not edited; a path through a missing array element or through a scalar is an
// error naming the path. Set creates missing members and parent objects;
// removing a missing member changes nothing; a name or value written into a
// UTF-8 document is converted to UTF-8, into any other it stays 1251.
TJsonEditResult ApplyJsonEdit(std::string_view document, const TJsonEdit& edit);

// Whether the document is taken as UTF-8 (a byte-order mark, or valid UTF-8 with non-ASCII bytes).
bool IsUtf8Document(std::string_view document);

// The value with {Name}, {Ip}, {MqttId} and {MqttIndex} replaced by the
// controller's register fields, escaped for a JSON string; other braces stay.
std::string ExpandValueTemplate(std::string_view value, const ZOREN_OBJECT& controller);
// Whether the value holds one of the templates.
bool HasValueTemplate(std::string_view value);

// The edit as one line: "mqtt/host = "10.0.0.5"", "удалить mqtt/x", "mqtt/a → b" (1251).
std::string DescribeJsonEdit(const TJsonEdit& edit);
