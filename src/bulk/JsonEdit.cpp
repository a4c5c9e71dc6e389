// A scanner of its own keeps each member's byte ranges, which the tree of the
// JSON reader does not; the reader still decides whether a document parses.
#include "bulk/JsonEdit.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"

namespace {

struct Node;
// A member of an object or an element of an array, with the byte range of its key.
struct Member {
    std::string name;  // decoded, in the document's encoding; arrays: the position's decimal text
    // The quoted key's bytes, quotes included. For array elements both equal the value's start.
    std::size_t keyStart = 0, keyEnd = 0;
    std::vector<Node> value;  // exactly one (vector: Node is incomplete here)
};
struct Node {
    // A value with its byte range [start, end) in the scanned text; for containers, end lies
    // behind the closing bracket.
    char kind = 0;  // '{', '[', or 'v' for any scalar
    std::size_t start = 0, end = 0;
    std::vector<Member> kids;
};

struct ScanError {
    // The offset in the text given to the scanner, which excludes any byte-order mark.
    std::size_t pos;
};

// A recursive descent over the text that builds the Node tree. It decodes strings and only checks
// the shape of the other scalars.
class Scanner {
public:
    Scanner(std::string_view text, bool utf8) : s_(text), utf8_(utf8) {}

    // The whole text must be a single value with blanks around it; any bytes left after it throw.
    Node Document() {
        Skip();
        Node n = Value(0);
        Skip();
        if (p_ != s_.size()) throw ScanError{p_};
        return n;
    }

private:
    void Skip() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }
    // At the end it yields '\0', which matches no expected character, so truncated input throws.
    char Peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }
    void Expect(char c) {
        if (Peek() != c) throw ScanError{p_};
        ++p_;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Example: "00e9" gives 0xE9. On a bad digit p_ is not advanced.
    unsigned Hex4() {
        if (p_ + 4 > s_.size()) throw ScanError{p_};
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(s_[p_ + std::size_t(i)]);
            if (h < 0) throw ScanError{p_};
            v = v * 16 + unsigned(h);
        }
        p_ += 4;
        return v;
    }
    void Put(std::string& out, char32_t cp) const {
        // For a non-UTF-8 document the code point becomes its 1251 byte, and one with no 1251 byte
        // becomes '?'.
        if (!utf8_) {
            const int b = cp1251::FromUnicode(cp);
            out += b < 0 ? '?' : char(b);
            return;
        }
        AppendUtf8(out, cp);
    }
    // The string at p_, decoded; p_ ends behind the closing quote.
    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (p_ >= s_.size()) throw ScanError{p_};
            const char c = s_[p_++];
            if (c == '"') return out;
            if (c != '\\') {
                // Raw bytes are copied as they are, so names compare in the document's own
                // encoding.
                out += c;
                continue;
            }
            if (p_ >= s_.size()) throw ScanError{p_};
            const char e = s_[p_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t cp = Hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && p_ + 6 <= s_.size() && s_[p_] == '\\' &&
                        s_[p_ + 1] == 'u') {
                        p_ += 2;
                        const unsigned low = Hex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Put(out, cp);
                    break;
                }
                default:
                    throw ScanError{p_ - 1};
            }
        }
    }
    void Literal(std::string_view word) {
        if (s_.substr(p_, word.size()) != word) throw ScanError{p_};
        p_ += word.size();
    }
    // Checks an optional minus, then digits, an optional fraction and an optional exponent; a lone
    // "-" throws in digits.
    void Number() {
        const std::size_t begin = p_;
        if (Peek() == '-') ++p_;
        auto digits = [&] {
            const std::size_t from = p_;
            while (Peek() >= '0' && Peek() <= '9') ++p_;
            if (p_ == from) throw ScanError{p_};
        };
        digits();
        if (Peek() == '.') {
            ++p_;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++p_;
            if (Peek() == '+' || Peek() == '-') ++p_;
            digits();
        }
        if (p_ == begin) throw ScanError{p_};
    }
    Node Value(int depth) {
        // The same depth limit as the reader's, so the scanner never recurses deeper than an
        // accepted document allows.
        if (depth > TJSONValue::MaxDepth) throw ScanError{p_};
        Node n;
        n.start = p_;
        const char c = Peek();
        if (c == '{' || c == '[') {
            n.kind = c;
            const char close = c == '{' ? '}' : ']';
            ++p_;
            Skip();
            // An empty container has no kids, and its range covers just the two brackets.
            if (Peek() == close) {
                ++p_;
                n.end = p_;
                return n;
            }
            for (;;) {
                Member m;
                Skip();
                if (c == '{') {
                    m.keyStart = p_;
                    m.name = String();
                    m.keyEnd = p_;
                    Skip();
                    Expect(':');
                    Skip();
                } else {
                    // Elements are named by position, so the path "devices/1" finds the second
                    // element.
                    m.name = std::to_string(n.kids.size());
                    // An empty key range at the value's start lets Remove take begin() from the
                    // value for arrays.
                    m.keyStart = m.keyEnd = p_;
                }
                m.value.push_back(Value(depth + 1));
                n.kids.push_back(std::move(m));
                Skip();
                if (Peek() == ',') {
                    ++p_;
                    continue;
                }
                Expect(close);
                n.end = p_;
                return n;
            }
        }
        n.kind = 'v';
        // The decoded text is dropped; a scalar needs only its range.
        if (c == '"')
            String();
        else if (c == 't')
            Literal("true");
        else if (c == 'f')
            Literal("false");
        else if (c == 'n')
            Literal("null");
        else
            Number();
        n.end = p_;
        return n;
    }

    std::string_view s_;
    bool utf8_;
    std::size_t p_ = 0;
};

std::string Quote(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string LineBreak(std::string_view doc) {
    // The first line break decides the style. Empty means a one-line document, and inserts then
    // stay on one line.
    const std::size_t at = doc.find_first_of("\r\n");
    if (at == std::string_view::npos) return {};
    if (doc[at] == '\r') return at + 1 < doc.size() && doc[at + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

// The leading blanks of the line that holds pos.
std::string_view LineIndent(std::string_view doc, std::size_t pos) {
    // Walks back to the line's start, then forward over spaces and tabs.
    std::size_t start = pos;
    while (start > 0 && doc[start - 1] != '\n' && doc[start - 1] != '\r') --start;
    std::size_t end = start;
    while (end < doc.size() && (doc[end] == ' ' || doc[end] == '\t')) ++end;
    return doc.substr(start, end - start);
}

// One step of indentation: that of the first indented line, else two blanks.
std::string IndentUnit(std::string_view doc) {
    // Takes the blanks that open the first line starting with any.
    for (std::size_t i = 0; i + 1 < doc.size(); ++i) {
        if (doc[i] != '\n' && doc[i] != '\r') continue;
        std::string_view indent = LineIndent(doc, i + 1);
        if (!indent.empty() && doc[i + 1] != '\r' && doc[i + 1] != '\n') return std::string(indent);
    }
    return "  ";
}

bool OwnLine(std::string_view doc, std::size_t pos) {
    std::size_t i = pos;
    while (i > 0 && (doc[i - 1] == ' ' || doc[i - 1] == '\t')) --i;
    // True only when just blanks lie between the previous line break and pos; a position on the
    // first line gives false.
    return i > 0 && (doc[i - 1] == '\n' || doc[i - 1] == '\r');
}

std::string Prefix(const std::vector<std::string>& segments, std::size_t count) {
    std::string p;
    // The first count segments rejoined; for example {"a","b","c"} with count 2 gives "a/b".
    for (std::size_t i = 0; i < count; ++i) p += (i ? "/" : "") + segments[i];
    return p;
}

TJsonEditResult Fail(const std::string& path, std::string_view text) {
    // Ok stays false and Text stays empty.
    TJsonEditResult r;
    r.Error = std::string("Путь \""_w) + path + "\": " + std::string(text);
    return r;
}

// A single splice. Example: "{\"a\":1}" with offset 5, length 1 and "2" gives "{\"a\":2}". Changed
// compares whole texts, so writing equal bytes reports no change.
TJsonEditResult Replace(std::string_view doc, std::size_t offset, std::size_t length, std::string_view with) {
    TJsonEditResult r;
    r.Ok = true;
    r.Offset = offset;
    r.OldLength = length;
    r.NewLength = with.size();
    r.Text.reserve(doc.size() - length + with.size());
    r.Text.append(doc.substr(0, offset)).append(with).append(doc.substr(offset + length));
    r.Changed = r.Text != doc;
    return r;
}

// A member "name": value for a missing path: the remaining segments become nested objects.
std::string Nested(const std::vector<std::string>& names, std::size_t from, const std::string& value,
                   const std::string& sep, const std::string& eol, const std::string& indent,
                   const std::string& unit) {
    std::string inner = value;
    // Builds from the innermost level out. Example: names {"mqtt","tls","on"}, from 0 and value
    // true give "mqtt": {"tls": {"on": true}}.
    for (std::size_t i = names.size() - 1; i > from; --i) {
        // Indent plus one unit for each level below from, so the closing brace lines up with its
        // key.
        const std::string level = eol.empty() ? std::string() : indent + [&] {
            std::string u;
            for (std::size_t k = from; k < i - 1; ++k) u += unit;
            return u;
        }();
        if (eol.empty())
            inner = "{" + Quote(names[i]) + sep + inner + "}";
        else
            inner = "{" + eol + level + unit + Quote(names[i]) + sep + inner + eol + level + "}";
    }
    return Quote(names[from]) + sep + inner;
}

}  // namespace

bool IsUtf8Document(std::string_view document) {
    // A byte-order mark alone decides it. Pure ASCII counts as not UTF-8, since both encodings
    // read it alike.
    if (document.starts_with("\xEF\xBB\xBF")) return true;
    bool high = false;
    for (char c : document)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    return high && IsValidUtf8(document);
}

bool HasValueTemplate(std::string_view value) {
    for (std::string_view t : {"{Name}", "{Ip}", "{MqttId}", "{MqttIndex}"})
        if (value.find(t) != std::string_view::npos) return true;
    return false;
}

std::string ExpandValueTemplate(std::string_view value, const ZOREN_OBJECT& controller) {
    const std::pair<std::string_view, std::string> fields[] = {
        {"{Name}", controller.Name},
        {"{Ip}", controller.Ip},
        {"{MqttId}", std::to_string(controller.MqttId)},
        {"{MqttIndex}", std::to_string(controller.MqttIndex)},
    };
    std::string out;
    // Scans left to right. Inserted text is never rescanned, so a field holding "{Ip}" stays
    // literal.
    for (std::size_t i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == '{') {
            for (const auto& [key, text] : fields) {
                if (value.substr(i, key.size()) != key) continue;
                // Quoting and then dropping the outer quotes gives text that fits inside a JSON
                // string; a quote in Name becomes \".
                const std::string quoted = Quote(text);
                out += quoted.substr(1, quoted.size() - 2);
                i += key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += value[i++];
    }
    return out;
}

std::string DescribeJsonEdit(const TJsonEdit& edit) {
    switch (edit.Op) {
        case TJsonEditOp::Set:
            return edit.Path + " = " + edit.Value;
        case TJsonEditOp::Remove:
            return std::string("удалить "_w) + edit.Path;
        case TJsonEditOp::Rename:
            return std::string("переименовать "_w) + edit.Path + std::string(" в "_w) + edit.Value;
    }
    // Reached only for a value outside the three listed ops.
    return {};
}

TJsonEditResult ApplyJsonEdit(std::string_view doc, const TJsonEdit& edit) {
    // The segments as the lookups split them: a trailing '/' is ignored.
    std::string_view path = edit.Path;
    // Example: "a/b/" gives "a/b". An empty segment from "a//b" is kept and looked up like any
    // name.
    if (path.ends_with('/')) path.remove_suffix(1);
    if (path.empty()) {
        TJsonEditResult r;
        r.Error = std::string("Не задан путь"_w);
        return r;
    }
    std::vector<std::string> segments;  // 1251, for the messages
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        segments.emplace_back(path.substr(from, slash == std::string_view::npos ? path.npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    const std::string whole(path);

    const std::size_t bom = doc.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The reader decides whether the document parses, and any exception it throws is reported with
    // its message.
    try {
        TJSONValue tree;
        TJSONStream stream(doc.substr(bom));
        tree.LoadFromStream(stream, {});
    } catch (const std::exception& e) {
        TJsonEditResult r;
        r.Error = std::string("Документ не разбирается: "_w) + e.what();
        return r;
    }
    // Decided on the whole document, mark included, and used for the scanner, the value and the
    // names alike.
    const bool utf8 = IsUtf8Document(doc);
    auto encode = [&](std::string_view text) { return utf8 ? Cp1251ToUtf8(text) : std::string(text); };
    Node root;
    try {
        root = Scanner(doc.substr(bom), utf8).Document();
    } catch (const ScanError& e) {
        TJsonEditResult r;
        // The position is given in the document's own offsets by adding the mark back.
        r.Error = std::string("Документ не разбирается: ошибка в позиции "_w) + std::to_string(e.pos + bom);
        return r;
    }
    // Ranges below are in doc.substr(bom); shifted back at the end.
    const std::string_view body = doc.substr(bom);
    // Ranges are found in body, so on success the mark is prepended and Offset moved by its
    // length. Failures pass unchanged.
    auto shifted = [&](TJsonEditResult r) {
        if (!r.Ok) return r;
        if (bom) {
            r.Offset += bom;
            r.Text.insert(0, doc.substr(0, bom));
        }
        return r;
    };

    std::string value;
    if (edit.Op == TJsonEditOp::Set) {
        value = encode(edit.Value);
        try {
            // The value must be one complete JSON value after encoding; a host written without
            // quotes fails here.
            Scanner(value, utf8).Document();
        } catch (const ScanError&) {
            return Fail(whole, "значение не является JSON (текст заключите в кавычки)"_w);
        }
    }
    std::vector<std::string> names;
    for (const std::string& s : segments) names.push_back(encode(s));

    Node* node = &root;
    Node* parent = nullptr;
    std::size_t index = 0;  // of node within parent
    // node walks down the path, while parent and index keep the member that holds it, for Rename
    // and Remove.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (node->kind == 'v')
            return Fail(whole, "\"" + Prefix(segments, i) + std::string("\" — не объект и не массив"_w));
        std::size_t found = node->kids.size();
        for (std::size_t k = 0; k < node->kids.size(); ++k)
            if (node->kids[k].name == names[i]) {
                found = k;
                break;
            }
        if (found < node->kids.size()) {
            parent = node;
            index = found;
            node = &node->kids[found].value[0];
            continue;
        }
        // Arrays never grow; a missing index is an error.
        if (node->kind == '[')
            return Fail(whole, std::string("нет элемента \""_w) + segments[i] +
                                   std::string("\" в массиве из "_w) + std::to_string(node->kids.size()));
        if (edit.Op == TJsonEditOp::Remove) {
            // Removing what is not there returns the document unchanged: Ok is true and Changed
            // false.
            TJsonEditResult r = Replace(doc, 0, 0, {});
            return r;
        }
        if (edit.Op == TJsonEditOp::Rename) {
            if (i + 1 == names.size()) {
                // A missing last segment whose new name already exists counts as renamed already.
                for (const Member& m : node->kids)
                    if (m.name == encode(edit.Value)) return Replace(doc, 0, 0, {});  // renamed already
            }
            return Fail(whole, "нет такого члена"_w);
        }
        // Set: insert the missing member, and parents for the segments after it.
        const std::string eol = LineBreak(body);
        const std::string unit = IndentUnit(body);
        if (!node->kids.empty()) {
            const Member& last = node->kids.back();
            // The new member copies the last sibling's separator between key and value, unless
            // that gap holds more than blanks and colons.
            std::string sep(body.substr(last.keyEnd, last.value[0].start - last.keyEnd));
            if (sep.find_first_not_of(" \t:") != std::string::npos) sep = ": ";
            // When the last key sits on its own line, the new member goes on a new line with the
            // same indent; otherwise it follows ", " on the same line.
            const bool ownLine = !eol.empty() && OwnLine(body, last.keyStart);
            const std::string indent(ownLine ? LineIndent(body, last.keyStart) : std::string_view());
            const std::string member =
                Nested(names, i, value, sep, ownLine ? eol : std::string(), indent, unit);
            // Example: {"a": 1} with Set b = 2 inserts , "b": 2 behind the 1.
            return shifted(Replace(doc.substr(bom), last.value[0].end, 0,
                                   "," + (ownLine ? eol + indent : std::string(" ")) + member));
        }
        const std::string sep = ": ";
        if (eol.empty())
            return shifted(Replace(body, node->start + 1, node->end - node->start - 2,
                                   Nested(names, i, value, sep, {}, {}, unit)));
        // In a multi-line document the member goes on a new line, indented one unit past the
        // object's own line, and the closing brace returns to that line's indent.
        const std::string outer(LineIndent(body, node->start));
        return shifted(Replace(
            body, node->start + 1, node->end - node->start - 2,
            eol + outer + unit + Nested(names, i, value, sep, eol, outer + unit, unit) + eol + outer));
    }

    switch (edit.Op) {
        case TJsonEditOp::Set:
            // The value's whole range is replaced, containers included.
            return shifted(Replace(body, node->start, node->end - node->start, value));
        case TJsonEditOp::Rename: {
            // Only object members have a key to rewrite.
            if (parent->kind != '{') return Fail(whole, "переименовать можно только член объекта"_w);
            const std::string newName = encode(edit.Value);
            const Member& m = parent->kids[index];
            if (m.name == newName) return Replace(doc, 0, 0, {});
            for (const Member& other : parent->kids)
                if (other.name == newName)
                    return Fail(whole, std::string("член \""_w) + edit.Value + std::string("\" уже есть"_w));
            // Only the key's bytes change; the value and spacing stay.
            return shifted(Replace(body, m.keyStart, m.keyEnd - m.keyStart, Quote(newName)));
        }
        case TJsonEditOp::Remove: {
            const std::vector<Member>& kids = parent->kids;
            auto begin = [&](std::size_t k) {
                return parent->kind == '{' ? kids[k].keyStart : kids[k].value[0].start;
            };
            if (kids.size() == 1)
                return shifted(Replace(body, parent->start + 1, parent->end - parent->start - 2, {}));
            if (index + 1 < kids.size())
                return shifted(Replace(body, begin(index), begin(index + 1) - begin(index), {}));
            // The last of several members goes from the previous value's end through its own,
            // taking the comma before it. Example: {"a":1, "b":2} without b gives {"a":1}.
            const std::size_t from = kids[index - 1].value[0].end;
            return shifted(Replace(body, from, kids[index].value[0].end - from, {}));
        }
    }
    // Reached only for an op outside the listed ones.
    return {};
}
