// The configuration check: the JSON reader decides the syntax; a scanner of
// its own records where each value and member name stands, and a walk over
// the reader's tree (in step with the scanner's places) asks of each member
// what the lenient reading of the records makes of it.
#include "check/ConfigChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_set>

#include "check/CheckRules.h"
#include "config/DEVICE.h"
#include "config/DEVICE_LIST.h"
#include "config/MQT_OBJ.h"
#include "json/EJSONException.h"
#include "json/TJSONStream.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "storage/AppSettings.h"

namespace {

// Not constexpr: clang 14 crashes while evaluating a string made from a code-page literal.
std::string CpText(std::string_view s) { return std::string(s); }

using SV = std::string_view;

// The UTF-8 byte order mark. Check reports it and starts parsing after it, and PlaceAll starts
// counting columns after it.
constexpr SV kBom = "\xEF\xBB\xBF";

// The bytes that Skip, the literal loop and the number loop in TScanner step over between tokens.
bool IsBlank(char c) { return c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
// Every byte a JSON number may contain. The number branch of TScanner::Value ends a number's span
// at the last of these bytes.
bool IsNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// ---------------------------------------------------------------------------
// Places of the values, in the order the reader creates its nodes.

struct TSpan {
    // Offsets into the whole byte buffer, so they stay valid after a byte order mark: begin is the
    // value's first byte, end is one past its last.
    std::size_t begin = 0, end = 0;          // the value
    // For an object member, the span runs from the opening quote to one past the closing quote.
    // For array elements and the root, both fields are 0, and AddAtName uses that to fall back to
    // the value span.
    std::size_t nameBegin = 0, nameEnd = 0;  // the member name with its quotes; empty for elements
    // ForChildren and Find add this count to a child's index to reach its next sibling.
    std::size_t size = 1;                    // nodes in the subtree, this one included
};

// Walks a document the reader has accepted, the way the reader reads it.
class TScanner {
public:
    // start is the offset of the root value, 3 when a byte order mark leads. Spans are appended to
    // out, which is the checker's spans vector.
    TScanner(SV bytes, std::size_t start, std::vector<TSpan>& out) : b_(bytes), pos_(start), out_(out) {}
    // Records one span per value in pre-order: a parent is pushed before its children. A node's
    // index is therefore the number of values written before it. For {"a":1,"b":[2]} this gives
    // root 0 (size 4), "a" 1 (size 1), "b" 2 (size 2), and 2 at index 3.
    void Value(std::size_t nameBegin, std::size_t nameEnd) {
        Skip();
        const std::size_t index = out_.size();
        // The span is pushed before descending, so the parent's index comes before its children.
        // end and size are filled in once the subtree is done.
        out_.push_back({pos_, pos_, nameBegin, nameEnd, 1});
        if (pos_ < b_.size()) {
            const char c = b_[pos_];
            if (c == '"') {
                String();
            } else if (c == '{' || c == '[') {
                Container(c);
            } else if (c == 't' || c == 'f' || c == 'n') {
                // true and null have four letters and false has five. The loop counts only
                // non-blank bytes, so it stops right after the last letter.
                int letters = c == 'f' ? 5 : 4;
                while (letters > 0 && pos_ < b_.size())
                    if (!IsBlank(b_[pos_++])) --letters;
            } else {
                // end remembers the offset after the last number byte. Blanks inside the loop are
                // stepped over, but they never move end.
                std::size_t end = pos_;
                while (pos_ < b_.size() && (IsBlank(b_[pos_]) || IsNumberByte(b_[pos_])))
                    if (IsNumberByte(b_[pos_++])) end = pos_;
                // Rewinds over trailing blanks, so that "12 ," gives a span of "12" and leaves
                // pos_ on the blank before the comma.
                pos_ = end;
            }
        }
        // end and size are set only after the whole subtree has been pushed. size counts this node
        // plus every span its children added.
        out_[index].end = pos_;
        out_[index].size = out_.size() - index;
    }
    // Offset of the first non-blank byte after what has been scanned. Check calls it after the
    // root value: anything left before the end of the buffer is trailing content.
    std::size_t Position() {
        Skip();
        return pos_;
    }

private:
    // Advances over blanks only. At the end of the buffer, pos_ stays at the buffer size.
    void Skip() {
        while (pos_ < b_.size() && IsBlank(b_[pos_])) ++pos_;
    }
    // Called with pos_ on the opening quote and leaves pos_ just past the closing quote. A
    // backslash makes the following byte count as content, so \" does not end the string. An
    // unterminated string runs to the end of the buffer.
    void String() {
        ++pos_;
        while (pos_ < b_.size()) {
            const char c = b_[pos_++];
            if (c == '\\')
                ++pos_;
            else if (c == '"')
                return;
        }
    }
    // Called with pos_ on the opening bracket and returns with pos_ past the byte that ended the
    // list. An empty container records no children.
    void Container(char open) {
        const char close = open == '{' ? '}' : ']';
        ++pos_;
        Skip();
        if (pos_ < b_.size() && b_[pos_] == close) {
            ++pos_;
            return;
        }
        while (pos_ < b_.size()) {
            // Stay 0 for array elements, which is how a TSpan tells an element from a member.
            std::size_t nameBegin = 0, nameEnd = 0;
            if (open == '{') {
                Skip();
                nameBegin = pos_;
                String();
                nameEnd = pos_;
                Skip();
                // Steps over one byte taken as the colon. The reader has already accepted the
                // document's syntax, so the byte is not examined.
                ++pos_;  // the colon
            }
            Value(nameBegin, nameEnd);
            Skip();
            // A comma continues with the next member. Any other byte, normally the closing
            // bracket, is consumed and ends the container.
            if (pos_ >= b_.size() || b_[pos_++] != ',') return;
        }
    }

    // The whole document, including any byte order mark, so spans are absolute offsets.
    SV b_;
    std::size_t pos_;
    // A reference to TChecker::spans, filled in place.
    std::vector<TSpan>& out_;
};

// ---------------------------------------------------------------------------
// Small helpers of the rules.

SV KindWord(TJSONValueType t) {
    // Supplies the kind word that ends each message's "задан …" phrase.
    switch (t) {
        case TJSONValueType::jtString:
            return "строкой"_w;
        case TJSONValueType::jtNumber:
            return "числом"_w;
        case TJSONValueType::jtObject:
            return "объектом"_w;
        case TJSONValueType::jtArray:
            return "массивом"_w;
        case TJSONValueType::jtBoolean:
            return "логическим значением"_w;
        case TJSONValueType::jtNull:
            return "значением null"_w;
    }
    // Reached only for a value outside the six enumerators, giving an empty word.
    return {};
}

// Lowers ASCII letters only. Bytes outside A..Z, including code page letters, are returned
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Equal length and equal ASCII letters regardless of case. Closest uses it so that "Port" finds
// "port" before any edit distance is tried.
bool EqualNoCase(SV a, SV b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Edit distance with transpositions, letters compared without case; stops early above `limit`.
std::size_t Distance(SV a, SV b, std::size_t limit) {
    // The distance is at least the difference in length. A gap larger than limit therefore returns
    // limit+1 without building the table. Otherwise the full table is computed, so the result may
    // exceed limit.
    if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
    // Three rows: prev2 is two rows back and is needed for the transposition step; prev is the row
    // above; cur is the row being filled.
    std::vector<std::size_t> prev2(b.size() + 1), prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
            // The usual deletion, insertion and substitution costs. Equal letters, ignoring case,
            // make the diagonal step free.
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
            // An adjacent swap costs 1. This gives "prot" against "port" a distance of 1 rather
            // than 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                cur[j] = std::min(cur[j], prev2[j - 2] + 1);
        }
        // The rows rotate so that prev2 holds the old prev and prev holds the finished row. After
        // the loop, prev is the last row. For an empty a, prev is still 0..n, giving b.size().
        prev2.swap(prev);
        prev.swap(cur);
    }
    // The bottom-right cell of the table: the distance between all of a and all of b.
    return prev[b.size()];
}

// The known name nearest to a slip: same letters in another case, or a small edit distance.
SV Closest(SV name, const std::vector<SV>& known) {
    // A match ignoring case wins outright, before any distance is computed.
    for (SV k : known)
        if (EqualNoCase(name, k)) return k;
    // Names of up to four bytes tolerate one edit and longer names two. "hots" reaches "host"
    // through one transposition.
    const std::size_t limit = name.size() <= 4 ? 1 : 2;
    SV best;
    std::size_t bestDistance = limit + 1;
    for (SV k : known) {
        const std::size_t d = Distance(name, k, limit);
        // Strict less-than: among equally near names, the one listed first is kept.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    // Empty when no known name is within the limit. Callers then give no suggestion.
    return best;
}

// Member names as the lookups spell them. Contains compares them exactly, so "Port" is reported
// even though Closest suggests "port".
const std::vector<SV> kRootMembers = {"mqtt", "http", "buildings", "staticTopics"};
const std::vector<SV> kMqttMembers = {"host",   "port",      "username",    "password",     "qos",
                                      "retain", "willTopic", "willMessage", "addTimestamp", "buffering"};
const std::vector<SV> kHttpMembers = {"password"};
const std::vector<SV> kBuildingMembers = {"id", "connection", "devices"};
const std::vector<SV> kConnectionMembers = {"type", "ip", "port", "serial"};
const std::vector<SV> kBlockMembers = {"type", "addr", "params", "topics"};
const std::vector<SV> kVeltParams = {"debug", "type1", "type2", "type3", "type4",
                                     "type5", "type6", "type7", "type8"};
const std::vector<SV> kRumlParams = {"debug"};
const std::vector<SV> kTopicMembers = {"r", "w"};
const std::vector<SV> kBlockTypes = {"SYS", "VELT", "RUML"};
// The prefixes ObjectName accepts before the "/" of an MQTT object name.
const std::vector<SV> kObjectPrefixes = {"MQT", "LFT", "DSC", "ICM", "ALR", "FAL", "SCM", "WTR", "GAS"};
// The topic codes the editor highlights.
const std::vector<SV> kTopicCodes = {"ACT", "ADD", "ADR", "ALM", "ALR", "ASG", "ATX", "BLD", "BTR", "CNN",
                                     "COO", "CRL", "DCL", "DCM", "DSC", "FAL", "FLR", "GAS", "ICM", "INF",
                                     "KEY", "LCT", "LFT", "LVL", "MDL", "MNF", "MOD", "MQT", "OPO", "PVD",
                                     "QLT", "SCM", "SRL", "STT", "TMP", "TMZ", "VIP", "WTR"};

// An exact, case-sensitive membership test.
bool Contains(const std::vector<SV>& list, SV name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Exactly three bytes, each an ASCII capital. "flr" and "FLR1" fail; "FLR" passes.
bool IsTopicCodeShape(SV code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The catalogue of a block kind (0 SYS, 1 VELT, 2 RUML).
const TParamList& Catalogue(int kind) {
    // Built on the first call and kept for the process. Each of the three kinds is created through
    // DEVICE_LIST::Add and asked for its parameter list. kind is used as an index without a bounds
    // check, so callers pass only 0, 1 or 2.
    static const std::array<TParamList, 3> lists = [] {
        std::array<TParamList, 3> l;
        DEVICE_LIST blocks;
        for (int k = 0; k < 3; ++k) blocks.Add(k)->FillParamList(l[std::size_t(k)]);
        return l;
    }();
    return lists[std::size_t(kind)];
}

// A linear search for the line whose Tag equals the number. Null when no line has it, which Topic
// reports as topic-r-catalogue.
const TParamLine* CatalogueLine(int kind, int number) {
    for (const TParamLine& line : Catalogue(kind))
        if (line.Tag == number) return &line;
    return nullptr;
}

// The code a catalogue line names ("2 - FLR лифт 1" names "FLR"), and what follows it.
SV LineCode(const TParamLine& line, SV* rest = nullptr) {
    // The code must follow the first " - " and be followed by a blank or by the end of the text.
    // In "2 - FLR лифт 1", dash is 1, the code is bytes 4..6 and rest is " лифт 1", with its
    // leading blank.
    const SV text = line.Text;
    const std::size_t dash = text.find(" - ");
    if (dash == SV::npos) return {};
    const SV code = text.substr(dash + 3, 3);
    // Rejects lines where the three bytes are not capitals, or where a fourth non-blank byte
    // follows, as in "FLRX".
    if (!IsTopicCodeShape(code) || (text.size() > dash + 6 && text[dash + 6] != ' ')) return {};
    if (rest) *rest = text.substr(dash + 6);
    return code;
}

// The display name used in messages and notes. Any kind other than 0 or 1 falls to the default.
SV KindDisplay(int kind) {
    switch (kind) {
        case 0:
            return "ЗОРЕН-RF"_w;
        case 1:
            return "ВЕЛТ-С"_w;
        default:
            return "РУМЛ"_w;
    }
}

// Why LIFT_ALARM's parse refuses an entry; empty when it accepts it.
std::string AlarmProblem(SV key, SV value, bool& inKey) {
    // Strips every byte up to 32 from both ends. The cast to unsigned keeps code page letters
    // above 127 from being stripped.
    auto trim = [](SV s) {
        while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
        while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
        return s;
    };
    // inKey tells the caller whether the problem lies in the member name or in its value, and so
    // where the finding is placed.
    inKey = true;
    key = trim(key);
    // The key must be eight bytes: "alarm", a lift digit, a dot and an alarm digit, as in
    // "alarm2.3".
    if (key.size() != 8 || key.substr(0, 5) != "alarm" || key[6] != '.')
        return CpText("ключ должен иметь вид alarmЛ.Н (лифт 1..3, тревога 1..5)"_w);
    if (key[5] < '1' || key[5] > '3') return CpText("номер лифта должен быть от 1 до 3"_w);
    if (key[7] < '1' || key[7] > '5') return CpText("номер тревоги должен быть от 1 до 5"_w);
    inKey = false;
    // The value is trimmed and then cut to 255 bytes before the fields are split.
    value = trim(value).substr(0, 255);
    if (value.empty()) return CpText("значение пусто"_w);
    SV fields[4];
    // Each of the four fields must be non-empty and followed by a comma. "1,2,3,4," passes, while
    // "1,2,3,4" fails because the fourth field has no comma after it. Whatever follows the fourth
    // comma is not examined.
    for (SV& field : fields) {
        const std::size_t comma = value.find(',');
        if (comma == SV::npos || comma == 0)
            return CpText("нужны четыре непустых поля, каждое с запятой после него"_w);
        field = value.substr(0, comma);
        value.remove_prefix(comma + 1);
    }
    // fields[0] is non-empty here, since comma == 0 was refused, so reading its first byte is in
    // range.
    if (fields[0][0] != '0' && fields[0][0] != '1')
        return CpText("первое поле должно начинаться с 0 или 1"_w);
    for (int i = 1; i < 4; ++i)
        if (fields[i][0] < '0' || fields[i][0] > '9')
            return CpText("поле "_w) + std::to_string(i + 1) + CpText(" должно начинаться с цифры"_w);
    return {};
}

// Whether TextToInt finds a number at the start of the text (blanks and one sign may precede it).
bool LeadsWithNumber(SV text) {
    // Skips a space and the bytes from tab through carriage return, then at most one sign. A digit
    // must follow: " -3x" gives true, while "x3" and "+" give false.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Adds the quotes without escaping anything inside.
std::string Quote(SV s) { return "\"" + std::string(s) + "\""; }

// ---------------------------------------------------------------------------
// The walk.

struct TDocumentFacts {
    // The will topic as the reader decoded it, and its value span. The register check compares the
    // topic across controllers and places its finding on the span. The topic stays empty when it
    // is missing or not a string.
    std::string willTopic;
    std::size_t willBegin = 0, willEnd = 0;
    // Filled the same way from buildings/0/id. An empty id takes no part in the comparison.
    std::string buildingId;
    std::size_t idBegin = 0, idEnd = 0;
};

class TChecker {
public:
    // A node together with its index in spans. The index must be the node's pre-order position, or
    // every place and every sibling jump is wrong. A default TRef has no node and tests false.
    struct TRef {
        const TJSONValue* v = nullptr;
        std::size_t i = 0;
        explicit operator bool() const { return v != nullptr; }
    };

    // notes may be null, in which case Note records nothing. out is the caller's vector and
    // receives every finding.
    TChecker(SV bytes, bool utf8, std::vector<TFinding>& out, std::vector<TDocumentNote>* notes)
        : bytes_(bytes), utf8_(utf8), out_(out), notes_(notes) {}

    // Filled by TScanner before Run. Run is called only when the span count equals the reader's
    // node count.
    std::vector<TSpan> spans;
    TDocumentFacts facts;

    // The root is object-checked first because every later rule looks up members. Duplicates then
    // walks the whole tree, and the three parts follow. Findings are sorted by offset afterwards,
    // so this order only decides ties.
    void Run(const TJSONValue& root) {
        const TRef r{&root, 0};
        if (root.ValueType != TJSONValueType::jtObject) {
            Add("root-kind",
                CpText("документ должен быть объектом, а задан "_w) + std::string(KindWord(root.ValueType)),
                r, "");
            return;
        }
        // The root has no name, no parent name, depth 0 and an empty path.
        Duplicates(r, {}, 0, {});
        Unknown(r, kRootMembers, "");
        Mqtt(r);
        Http(r);
        Buildings(r);
    }

    // Public so that Check can report syntax and the byte order mark before any spans exist. Line
    // and column are filled in later by PlaceAll.
    void Add(SV rule, std::string message, std::size_t begin, std::size_t end, std::string path,
             std::string suggestion = {}) {
        TFinding f;
        const TCheckRule* known = FindCheckRule(rule);
        // An id missing from the rule table is treated as an error.
        f.Severity = known ? known->Severity : TFindingSeverity::Error;
        f.Rule = std::string(rule);
        f.Message = std::move(message);
        f.Offset = begin;
        // An end at or before begin gives length 0 rather than an underflowed size.
        f.Length = end > begin ? end - begin : 0;
        f.Path = std::move(path);
        f.Suggestion = std::move(suggestion);
        out_.push_back(std::move(f));
    }

private:
    // --- places and texts
    void Add(SV rule, std::string message, TRef at, std::string path, std::string suggestion = {}) {
        // Places the finding on the whole value span of the referenced node.
        Add(rule, std::move(message), spans[at.i].begin, spans[at.i].end, std::move(path),
            std::move(suggestion));
    }
    // Places the finding on the member name when there is one. Array elements and the root have an
    // empty name span, so they fall back to the value.
    void AddAtName(SV rule, std::string message, TRef at, std::string path, std::string suggestion = {}) {
        const TSpan& s = spans[at.i];
        if (s.nameEnd > s.nameBegin)
            Add(rule, std::move(message), s.nameBegin, s.nameEnd, std::move(path), std::move(suggestion));
        else
            Add(rule, std::move(message), at, std::move(path), std::move(suggestion));
    }
    // onName chooses the name span over the value span. Notes are sorted by offset at the end of
    // Check.
    void Note(TRef at, bool onName, std::string text) {
        if (!notes_) return;
        const TSpan& s = spans[at.i];
        const std::size_t b = onName ? s.nameBegin : s.begin, e = onName ? s.nameEnd : s.end;
        notes_->push_back({b, e - b, std::move(text)});
    }
    // A document text as a message shows it: 1251, at most 40 bytes.
    std::string Show(SV text) const {
        // Converted to code page 1251 only when the whole document is valid UTF-8; otherwise the
        // bytes are shown as they stand. The cut at 40 bytes is made after conversion.
        std::string s = utf8_ ? Utf8ToCp1251(text) : std::string(text);
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        return s;
    }
    // The value as written in the document.
    std::string Written(TRef at) const {
        const TSpan& s = spans[at.i];
        return Show(bytes_.substr(s.begin, s.end - s.begin));
    }
    // The member name as the reader decoded it, not its source bytes, quoted.
    std::string Name(TRef at) const { return Quote(Show(at.v->Name)); }
    // Join("", "mqtt") gives "mqtt" and Join("mqtt", "port") gives "mqtt/port".
    static std::string Join(const std::string& path, SV name) {
        return path.empty() ? std::string(name) : path + "/" + std::string(name);
    }

    template <class F>
    void ForChildren(TRef parent, F f) const {
        // The first child directly follows its parent in pre-order. Each following sibling lies
        // past the previous child's whole subtree.
        std::size_t k = parent.i + 1;
        const int n = parent.v->Count();
        for (int c = 0; c < n; ++c) {
            f(TRef{parent.v->GetByIndex(c), k});
            k += spans[k].size;
        }
    }
    // Returns the first child with exactly this name, which matches the lookups: a duplicate
    // member is never found. Scalars have no children, so they return an empty TRef.
    TRef Find(TRef parent, SV name) const {
        TRef found;
        if (parent.v->ValueType != TJSONValueType::jtObject && parent.v->ValueType != TJSONValueType::jtArray)
            return found;
        std::size_t k = parent.i + 1;
        const int n = parent.v->Count();
        for (int c = 0; c < n && !found; ++c) {
            const TJSONValue* child = parent.v->GetByIndex(c);
            if (SV(child->Name) == name) found = {child, k};
            k += spans[k].size;
        }
        return found;
    }
    // Assumes a container: the first child always sits at the index right after its parent.
    TRef First(TRef parent) const {
        if (parent.v->Count() == 0) return {};
        return {parent.v->GetByIndex(0), parent.i + 1};
    }

    // --- rules that apply to every level

    // A name that appears twice in one object: the lookups find the first;
    // a block's "topics", its MQTT objects and its "params" read both.
    void Duplicates(TRef node, SV parentName, int depth, const std::string& path) {
        const SV name = node.v->Name;
        if (node.v->ValueType == TJSONValueType::jtObject && node.v->Count() > 1) {
            // "topics" and "params" themselves, or any object directly inside "topics", which is
            // an MQTT object.
            const bool both = depth >= 5 && (name == "topics" || name == "params" || parentName == "topics");
            std::unordered_set<SV> seen;
            seen.reserve(std::size_t(node.v->Count()));
            ForChildren(node, [&](TRef m) {
                // The first occurrence of a name is never reported. Each later repeat is reported
                // once, at its name.
                if (seen.insert(SV(m.v->Name)).second) return;
                AddAtName("duplicate-member",
                          Name(m) + (both ? CpText(" повторяется: будут прочитаны оба"_w)
                                          : CpText(" повторяется: читается только первый"_w)),
                          m, Join(path, m.v->Name));
            });
        }
        // Recurses only into containers, passing this node's own name as the parent name of its
        // children.
        if (node.v->ValueType == TJSONValueType::jtObject || node.v->ValueType == TJSONValueType::jtArray)
            ForChildren(node, [&](TRef c) {
                if (c.v->ValueType == TJSONValueType::jtObject || c.v->ValueType == TJSONValueType::jtArray)
                    Duplicates(c, name, depth + 1, Join(path, c.v->Name));
            });
    }

    // alsoKnown lets a caller accept a family of names, such as the RUML alarm entries, that no
    // fixed list can hold.
    void Unknown(TRef object, const std::vector<SV>& known, const std::string& path,
                 bool (*alsoKnown)(SV) = nullptr) {
        ForChildren(object, [&](TRef m) {
            const SV name = m.v->Name;
            if (Contains(known, name) || (alsoKnown && alsoKnown(name))) return;
            const SV near = Closest(name, known);
            std::string message = CpText("неизвестный член "_w) + Name(m);
            // A near name becomes both part of the message and the finding's Suggestion. Without
            // one, the message says the member is not read.
            if (!near.empty())
                message += CpText(" — возможно, "_w) + Quote(near) + "?";
            else
                message += CpText(": не читается"_w);
            AddAtName("unknown-member", std::move(message), m, Join(path, name), std::string(near));
        });
    }

    // --- typed members

    // A text read with DefValue (default empty).
    void Text(TRef parent, SV name, const std::string& path) {
        // A missing member or a string is what DefValue expects, so neither is reported.
        const TRef m = Find(parent, name);
        if (!m || m.v->ValueType == TJSONValueType::jtString) return;
        // A container is read as an empty string. Other scalars are shown with the text AsString
        // gives them.
        const bool container =
            m.v->ValueType == TJSONValueType::jtObject || m.v->ValueType == TJSONValueType::jtArray;
        std::string message = Quote(name) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType));
        if (container)
            message += CpText(": будет использована пустая строка"_w);
        else
            message += CpText(": будет использован текст "_w) + Quote(Show(m.v->AsString()));
        Add("member-kind", std::move(message), m, Join(path, name));
    }

    // An integer read with DefValue and cut to its field; the value the reading ends with.
    struct TIntField {
        // The name a message gives the field.
        SV title;  // "порт", "\"r\""
        // Selects the truncation in Cut. Any other value keeps the low 32 bits.
        int bits;  // 16, 8 (unsigned) or -8 (signed)
        // The inclusive range the rangeRule checks.
        long long lo, hi;
        // Used when the value is not a number or cannot be read as an integer. It also passes
        // through Cut.
        int def;
        SV rangeRule;
    };
    static long long Cut(long long v, int bits) {
        // Keeps the low 32 bits first, then cuts to the field's width. 70000 in 16 bits gives
        // 4464, -1 in 8 unsigned bits gives 255, and 200 in signed 8 bits gives -56.
        const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        switch (bits) {
            case 16:
                return static_cast<std::uint16_t>(low32);
            case 8:
                return static_cast<std::uint8_t>(low32);
            case -8:
                return static_cast<std::int8_t>(low32);
        }
        return low32;
    }
    // The value the reading ends with; inRange, when given, tells whether the written number lies in the
    // field's range.
    long long Integer(TRef m, const TIntField& field, const std::string& path, bool* inRange = nullptr) {
        const long long def = Cut(field.def, field.bits);
        if (inRange) *inRange = false;
        if (m.v->ValueType != TJSONValueType::jtNumber) {
            Add("member-kind",
                std::string(field.title) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType)) + " " +
                    Written(m) + CpText(": будет использовано "_w) + std::to_string(def),
                m, path);
            return def;
        }
        long long rounded = 0;
        try {
            // A conversion that throws is reported under the field's range rule, and the default
            // is used.
            rounded = m.v->AsInteger();
        } catch (const std::exception&) {
            Add(field.rangeRule,
                std::string(field.title) + " " + Written(m) +
                    CpText(" слишком велико: будет использовано "_w) + std::to_string(def),
                m, path);
            return def;
        }
        const long long cut = Cut(rounded, field.bits);
        // A port of 70000 is outside 1..65535, and its cut value 4464 is added to the message. A
        // port of 0 is also reported, but since its cut equals the number, no "превратится в" is
        // added.
        if (rounded < field.lo || rounded > field.hi) {
            std::string message = std::string(field.title) + " " + Written(m) + CpText(" вне диапазона "_w) +
                                  std::to_string(field.lo) + ".." + std::to_string(field.hi);
            // The cut value is also named when the number had a fraction, because then the number
            // written is not the number used.
            if (cut != rounded || double(rounded) != m.v->Number)
                message += CpText(": превратится в "_w) + std::to_string(cut);
            Add(field.rangeRule, std::move(message), m, path);
            return cut;
        }
        if (inRange) *inRange = true;
        // An in-range number with a fraction is reported as not-integer and returns its cut value.
        if (double(rounded) != m.v->Number) {
            Add("not-integer",
                std::string(field.title) + " " + Written(m) + CpText(" не целое: будет использовано "_w) +
                    std::to_string(cut),
                m, path);
        }
        return cut;
    }

    // A flag by the flag rule: true for "true" in any case and for "1".
    void Flag(TRef parent, SV name, const std::string& path) {
        const TRef m = Find(parent, name);
        // A true boolean needs no comment, and a missing member is left to the default.
        if (!m || m.v->ValueType == TJSONValueType::jtBoolean) return;
        // The flag is judged on the text DefValue gives for it. The member exists here, so the
        // fallback "true" is not what is read.
        const std::string text = parent.v->DefValue(name, "true");
        const bool value = EqualNoCase(text, "true") || text == "1";
        // Numbers 0 and 1 and the four usual spellings are read as intended, so they rate only a
        // note. Anything else is a member-kind warning with the value the rule ends up giving.
        const bool plain =
            (m.v->ValueType == TJSONValueType::jtNumber && (m.v->Number == 0.0 || m.v->Number == 1.0)) ||
            (m.v->ValueType == TJSONValueType::jtString &&
             (EqualNoCase(text, "true") || EqualNoCase(text, "false") || text == "1" || text == "0"));
        std::string message = Quote(name) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType));
        if (m.v->ValueType != TJSONValueType::jtObject && m.v->ValueType != TJSONValueType::jtArray)
            message += " " + Written(m);
        message += (plain ? CpText(": будет прочитан как "_w) : CpText(": будет использовано "_w)) +
                   (value ? "true" : "false");
        Add(plain ? "flag-text" : "member-kind", std::move(message), m, Join(path, name));
    }

    // Returns false after reporting, and the caller skips the member's contents. what is the
    // consequence appended to the message.
    bool RequireObject(TRef m, SV what, const std::string& path) {
        if (m.v->ValueType == TJSONValueType::jtObject) return true;
        Add("member-kind",
            Name(m) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType)) + ": " + std::string(what),
            m, path);
        return false;
    }

    // --- the document's parts

    void Mqtt(TRef root) {
        const TRef mqtt = Find(root, "mqtt");
        if (!mqtt) {
            // With no mqtt object there is no member to point at, so the finding covers the first
            // byte of the root value.
            Add("empty-host", CpText("нет \"mqtt\": адрес брокера не задан"_w), spans[0].begin,
                spans[0].begin + 1, "mqtt");
            return;
        }
        // A non-object mqtt member gets only its kind finding; nothing inside it is checked.
        if (!RequireObject(mqtt, "будут использованы значения по умолчанию"_w, "mqtt")) return;
        Unknown(mqtt, kMqttMembers, "mqtt");
        for (SV name : {SV("host"), SV("username"), SV("password"), SV("willTopic"), SV("willMessage")})
            Text(mqtt, name, "mqtt");
        if (const TRef port = Find(mqtt, "port"))
            Integer(port, {"порт"_w, 16, 1, 65535, 1883, "port-range"}, "mqtt/port");
        if (const TRef qos = Find(mqtt, "qos")) Integer(qos, {"qos", 8, 0, 2, 1, "qos-range"}, "mqtt/qos");
        for (SV name : {SV("retain"), SV("addTimestamp"), SV("buffering")}) Flag(mqtt, name, "mqtt");

        const TRef host = Find(mqtt, "host");
        // A missing host is placed on the mqtt name. A host that DefValue reads as empty is placed
        // on the host value.
        if (!host)
            AddAtName("empty-host", CpText("нет \"host\": адрес брокера не задан"_w), mqtt, "mqtt");
        else if (mqtt.v->DefValue("host", "").empty())
            Add("empty-host", CpText("адрес брокера пуст"_w), host, "mqtt/host");

        // Only a string topic is recorded. Other kinds already got a member-kind finding from
        // Text.
        if (const TRef will = Find(mqtt, "willTopic");
            will && will.v->ValueType == TJSONValueType::jtString) {
            facts.willTopic = std::string(SV(will.v->Text));
            facts.willBegin = spans[will.i].begin;
            facts.willEnd = spans[will.i].end;
        }
    }

    void Http(TRef root) {
        const TRef http = Find(root, "http");
        // A missing http member is not reported. A present one must be an object.
        if (!http || !RequireObject(http, "логин и пароль HTTP будут пустыми"_w, "http")) return;
        Unknown(http, kHttpMembers, "http");
        Text(http, "password", "http");
        const TRef password = Find(http, "password");
        // Only a non-empty string without a colon is reported: as the message says, the whole text
        // then becomes the login and the password is empty.
        if (password && password.v->ValueType == TJSONValueType::jtString && !password.v->Text.empty() &&
            SV(password.v->Text).find(':') == SV::npos)
            Add("http-password-colon",
                CpText("в \"password\" нет двоеточия: весь текст станет логином, пароль будет пустым"_w),
                password, "http/password");
    }

    void Buildings(TRef root) {
        const TRef buildings = Find(root, "buildings");
        if (!buildings) {
            // A missing buildings member is placed on the first byte of the root value, like a
            // missing mqtt.
            Add("no-building", CpText("нет \"buildings\": здание и блоки не будут прочитаны"_w),
                spans[0].begin, spans[0].begin + 1, "buildings");
            return;
        }
        if (buildings.v->ValueType != TJSONValueType::jtArray) {
            // An object in place of the array is still read, through its first member. Other kinds
            // stop here.
            const bool object = buildings.v->ValueType == TJSONValueType::jtObject;
            Add("member-kind",
                CpText("\"buildings\" задан "_w) + std::string(KindWord(buildings.v->ValueType)) +
                    (object ? CpText(": зданием станет первый его член"_w)
                            : CpText(": здание не будет прочитано"_w)),
                buildings, "buildings");
            if (!object) return;
        }
        const TRef building = First(buildings);
        if (!building) {
            Add("no-building", CpText("в \"buildings\" нет здания: блоки не будут прочитаны"_w), buildings,
                "buildings");
            return;
        }
        if (buildings.v->Count() > 1) {
            // The second building's index is the first building's index plus the first building's
            // subtree size.
            TRef second{buildings.v->GetByIndex(1), building.i + spans[building.i].size};
            Add("buildings-several",
                CpText("зданий "_w) + std::to_string(buildings.v->Count()) +
                    CpText(": читается только первое, остальные пропускаются"_w),
                second, "buildings/1");
        }
        // The path always names element 0, even when buildings is an object and the building is
        // its first member.
        const std::string path = "buildings/0";
        if (!RequireObject(building, "здание не будет прочитано"_w, path)) return;
        Unknown(building, kBuildingMembers, path);
        Text(building, "id", path);
        if (const TRef id = Find(building, "id"); id && id.v->ValueType == TJSONValueType::jtString) {
            facts.buildingId = std::string(SV(id.v->Text));
            facts.idBegin = spans[id.i].begin;
            facts.idEnd = spans[id.i].end;
        }
        if (const TRef connection = Find(building, "connection")) {
            const std::string cpath = path + "/connection";
            if (RequireObject(connection, "будут использованы пустые значения"_w, cpath)) {
                Unknown(connection, kConnectionMembers, cpath);
                for (SV name : {SV("type"), SV("ip"), SV("serial")}) Text(connection, name, cpath);
                if (const TRef port = Find(connection, "port"))
                    Integer(port, {"порт"_w, 16, 1, 65535, 0, "port-range"}, cpath + "/port");
            }
        }
        Devices(building, path);
    }

    void Devices(TRef building, const std::string& path) {
        const TRef devices = Find(building, "devices");
        if (!devices) {
            // A building that is an array element has no name span, so AddAtName places this on
            // the building's value.
            AddAtName("no-blocks", CpText("у здания нет \"devices\": блоков нет"_w), building, path);
            return;
        }
        const std::string dpath = path + "/devices";
        if (devices.v->ValueType != TJSONValueType::jtArray) {
            const bool object = devices.v->ValueType == TJSONValueType::jtObject;
            Add("member-kind",
                CpText("\"devices\" задан "_w) + std::string(KindWord(devices.v->ValueType)) +
                    (object ? CpText(": блоками станут его члены"_w) : CpText(": блоков не будет"_w)),
                devices, dpath);
        }
        // read counts recognised blocks seen before a nested params value ended the walk. sys
        // counts SYS blocks, so only the second one is reported and a third adds nothing.
        int read = 0, sys = 0;
        bool walkEnded = false;
        // Maps each address, after the 8-bit cut, to the path of the first block that used it.
        // addr 256 cuts to 0 and collides with a block at 0.
        std::map<long long, std::string> addresses;
        int position = 0;
        ForChildren(devices, [&](TRef block) {
            const std::string bpath = dpath + "/" + std::to_string(position++);
            if (!RequireObject(block, "блок пропускается"_w, bpath)) return;
            const TRef type = Find(block, "type");
            // The type is matched exactly against SYS, VELT and RUML, giving kinds 0, 1 and 2.
            // "velt" matches none, and Closest then suggests "VELT".
            const std::string typeText = block.v->DefValue("type", "");
            int kind = -1;
            for (int k = 0; k < 3; ++k)
                if (typeText == kBlockTypes[std::size_t(k)]) kind = k;
            if (kind < 0) {
                if (!type) {
                    // With no type member there is no span to point at, so the finding covers the
                    // block's first byte.
                    Add("block-type", CpText("у блока нет \"type\": блок пропускается"_w),
                        spans[block.i].begin, spans[block.i].begin + 1, bpath);
                } else {
                    const SV near = Closest(typeText, kBlockTypes);
                    std::string message =
                        CpText("тип блока "_w) + Written(type) + CpText(" неизвестен: блок пропускается"_w);
                    if (!near.empty()) message += CpText(" — возможно, "_w) + Quote(near) + "?";
                    Add("block-type", std::move(message), type, bpath + "/type", std::string(near));
                }
                return;
            }
            // Blocks after the walk ended are still checked, but they no longer count as read.
            if (!walkEnded) ++read;
            if (kind == 0 && ++sys == 2)
                Add("sys-duplicate", CpText("второй блок SYS: контроллер у здания один"_w), type,
                    bpath + "/type");
            Unknown(block, kBlockMembers, bpath);
            if (const TRef addr = Find(block, "addr")) {
                const long long a = Integer(addr, {"адрес"_w, 8, 0, 255, 0, "addr-range"}, bpath + "/addr");
                // Address a on a later block is reported with the path of its first holder.
                const auto [at, fresh] = addresses.emplace(a, bpath);
                if (!fresh)
                    Add("duplicate-addr",
                        CpText("адрес "_w) + std::to_string(a) + CpText(" уже у блока "_w) + at->second, addr,
                        bpath + "/addr");
            } else {
                // A block without addr counts as address 0. type exists here because the kind was
                // recognised, so the finding is placed on it.
                const auto [at, fresh] = addresses.emplace(0, bpath);
                if (!fresh)
                    Add("duplicate-addr",
                        CpText("блок без \"addr\" получит адрес 0, а он уже у блока "_w) + at->second, type,
                        bpath + "/type");
            }
            // SYS blocks have no params. Any block whose params end the walk sets walkEnded for
            // the blocks after it.
            if (kind != 0)
                if (const TRef params = Find(block, "params"))
                    walkEnded |= Params(params, kind, bpath + "/params");
            if (const TRef topics = Find(block, "topics")) Topics(topics, kind, bpath + "/topics");
        });
        if (read == 0)
            Add("no-blocks", CpText("в \"devices\" нет ни одного блока SYS, VELT или RUML"_w), devices,
                dpath);
    }

    // The settings of a loop controller or a lift block; true when one of them ends the walk.
    bool Params(TRef params, int kind, const std::string& path) {
        // A non-object params cannot contain a nested value, so it never ends the walk.
        if (!RequireObject(params, "настройки блока не будут прочитаны"_w, path)) return false;
        bool ends = false;
        // Counts only accepted alarm entries, so a refused entry does not use up one of the five
        // places.
        int alarms = 0;
        auto isAlarm = [](SV name) { return name.substr(0, 5) == "alarm"; };
        Unknown(params, kind == 1 ? kVeltParams : kRumlParams, path,
                kind == 2 ? +[](SV name) { return name.substr(0, 5) == "alarm"; } : nullptr);
        ForChildren(params, [&](TRef m) {
            const SV name = m.v->Name;
            const std::string mpath = Join(path, name);
            if (m.v->ValueType == TJSONValueType::jtObject || m.v->ValueType == TJSONValueType::jtArray) {
                // Only the first nested value in this params object is reported; later ones just
                // keep ends set.
                if (!ends)
                    Add("params-nested",
                        Name(m) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType)) +
                            std::string(
                                ": чтение блоков прервётся, этот и следующие блоки не будут прочитаны"_w),
                        m, mpath);
                ends = true;
                return;
            }
            // Scalars are judged on the text AsString gives, which is what TextToInt receives.
            const std::string text = m.v->AsString();
            const bool number = m.v->ValueType == TJSONValueType::jtNumber;
            // What the text gives to TextToInt, when a reader would mean another number.
            auto textNumber = [&](SV what) {
                // Booleans, nulls and strings that do not start with a number give TextToInt
                // something other than the written number. A boolean whose Number is 0 is passed
                // over.
                if (m.v->ValueType == TJSONValueType::jtBoolean || m.v->ValueType == TJSONValueType::jtNull ||
                    (m.v->ValueType == TJSONValueType::jtString && !LeadsWithNumber(text))) {
                    if (m.v->ValueType == TJSONValueType::jtBoolean && m.v->Number == 0.0) return;
                    Add("member-kind",
                        Name(m) + CpText(" задан "_w) + std::string(KindWord(m.v->ValueType)) + " " +
                            Written(m) + CpText(": читается число, будет использовано "_w) +
                            std::to_string(TextToInt(text)) + std::string(what),
                        m, mpath);
                }
            };
            if (name == "debug") {
                textNumber(" (отладка выключена)"_w);
            } else if (kind == 1 && name.size() == 5 && name.substr(0, 4) == "type" && name[4] >= '1' &&
                       name[4] <= '8') {
                // A VELT loop setting from type1 to type8 is read through TextToInt and then cut
                // to a signed byte.
                const int raw = TextToInt(text);
                const long long cut = Cut(raw, -8);
                textNumber(""_w);
                // 200 is reported as out of range and turning into -56. -1 is out of range too,
                // but its cut equals raw, so no "превратится в" is added.
                if (raw < 0 || raw > 4) {
                    std::string message = Name(m) + " " + Written(m) + CpText(" вне диапазона 0..4"_w);
                    if (cut != raw) message += CpText(": превратится в "_w) + std::to_string(cut);
                    Add("loop-type-range", std::move(message), m, mpath);
                } else if (number && double(raw) != m.v->Number) {
                    Add("not-integer",
                        Name(m) + " " + Written(m) + CpText(" не целое: будет использовано "_w) +
                            std::to_string(raw),
                        m, mpath);
                }
            } else if (kind == 2 && isAlarm(name)) {
                // Once five entries have been accepted, every further alarm member is reported at
                // its name and not examined.
                if (alarms == 5) {
                    AddAtName(
                        "alarm-ignored",
                        CpText("тревога "_w) + Name(m) + CpText(" не учитывается: у блока уже пять тревог"_w),
                        m, mpath);
                    return;
                }
                bool inKey = false;
                // An accepted entry takes one of the five places. A refused one is placed on its
                // name or its value, as AlarmProblem's inKey says.
                const std::string problem = AlarmProblem(name, text, inKey);
                if (problem.empty()) {
                    ++alarms;
                    return;
                }
                std::string message =
                    CpText("тревога "_w) + Name(m) + CpText(" не принимается: "_w) + problem;
                if (inKey)
                    AddAtName("alarm-entry", std::move(message), m, mpath);
                else
                    Add("alarm-entry", std::move(message), m, mpath);
            }
        });
        return ends;
    }

    void Topics(TRef topics, int kind, const std::string& path) {
        // topics holds MQTT objects, and each object holds topics keyed by code. Both levels must
        // be objects.
        if (!RequireObject(topics, "объектов MQTT у блока не будет"_w, path)) return;
        ForChildren(topics, [&](TRef object) {
            const SV name = object.v->Name;
            const std::string opath = Join(path, name);
            if (!RequireObject(object, "объект MQTT пропускается"_w, opath)) return;
            ObjectName(object, opath);
            // Each topic's path is the object path joined with the topic code.
            ForChildren(object, [&](TRef topic) { Topic(topic, kind, Join(opath, SV(topic.v->Name))); });
        });
    }

    void ObjectName(TRef object, const std::string& path) {
        // The object is loaded the way the program loads it, so that messages and the note show
        // the same display name.
        MQT_OBJ obj;
        obj.LoadFromJson(object.v);
        const SV name = object.v->Name;
        const std::size_t slash = name.find('/');
        // The prefix is everything before the first "/", or the whole name when there is no "/".
        // In "LFT/2" it is "LFT".
        const SV prefix = name.substr(0, slash);
        if (slash != SV::npos) {
            const SV number = name.substr(slash + 1);
            // "LFT/x" and "LFT/" fail the digit test. A name without "/" has no number to test.
            const bool digits = !number.empty() && std::all_of(number.begin(), number.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
            if (!digits)
                AddAtName("object-number",
                          CpText("номер объекта MQTT "_w) + Name(object) +
                              CpText(" не число: объект будет показан как "_w) +
                              Quote(Show(obj.DisplayName())),
                          object, path);
        }
        // The prefix is compared exactly, so "lft/1" is reported and Closest suggests "LFT" by
        // ignoring case.
        if (!Contains(kObjectPrefixes, prefix)) {
            const SV near = Closest(prefix, kObjectPrefixes);
            std::string message = CpText("вид объекта MQTT "_w) + Quote(Show(prefix)) +
                                  CpText(" не из известных (MQT, LFT, DSC, ICM, ALR, FAL, SCM, WTR, GAS)"_w);
            if (!near.empty()) message += CpText(" — возможно, "_w) + Quote(near) + "?";
            AddAtName("object-prefix", std::move(message), object, path, std::string(near));
        }
        // Every MQTT object gets a note with its display name, whatever was reported above.
        Note(object, true, CpText("Объект MQTT: "_w) + obj.DisplayName());
    }

    void Topic(TRef topic, int kind, const std::string& path) {
        const SV code = topic.v->Name;
        if (code.empty()) {
            AddAtName("topic-code", CpText("тема без кода: пропускается"_w), topic, path);
        } else if (!IsTopicCodeShape(code)) {
            // A wrong-shaped code is suggested in capitals only when the capitalised form is a
            // known code: "flr" suggests "FLR", while "flrx" suggests nothing.
            std::string upper(code);
            for (char& c : upper) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            const bool known = Contains(kTopicCodes, upper);
            std::string message =
                CpText("код темы "_w) + Name(topic) + CpText(" не из трёх заглавных латинских букв"_w);
            if (known) message += CpText(" — возможно, "_w) + Quote(upper) + "?";
            AddAtName("topic-code", std::move(message), topic, path, known ? upper : std::string());
        } else if (!Contains(kTopicCodes, code)) {
            const SV near = Closest(code, kTopicCodes);
            std::string message = CpText("код темы "_w) + Name(topic) + CpText(" не из списка известных"_w);
            if (!near.empty()) message += CpText(" — возможно, "_w) + Quote(near) + "?";
            AddAtName("topic-code-unknown", std::move(message), topic, path, std::string(near));
        }
        // The note on the code is added before the kind check, so a non-object topic still gets
        // it.
        Note(topic, true, TopicCodeMeaning(code, kind));
        if (topic.v->ValueType != TJSONValueType::jtObject) {
            Add("member-kind",
                CpText("тема "_w) + Name(topic) + CpText(" задана "_w) +
                    std::string(KindWord(topic.v->ValueType)) + CpText(": пропускается"_w),
                topic, path);
            return;
        }
        Unknown(topic, kTopicMembers, path);
        // Both r and w are signed bytes in -1..127, with -1 as the default.
        const TIntField number{"", -8, -1, 127, -1, "topic-number-range"};
        if (const TRef w = Find(topic, "w")) {
            TIntField f = number;
            f.title = "\"w\"";
            Integer(w, f, path + "/w");
        }
        const TRef rRef = Find(topic, "r");
        if (!rRef) {
            AddAtName("topic-r-missing",
                      CpText("у темы "_w) + Name(topic) +
                          CpText(" нет \"r\": будет использовано -1, тема не связана с параметром"_w),
                      topic, path);
            return;
        }
        TIntField f = number;
        f.title = "\"r\"";
        bool inRange = false;
        const long long r = Integer(rRef, f, path + "/r", &inRange);
        // Values with a kind or range finding go no further, so the catalogue lookup uses only
        // in-range integers.
        if (!inRange) return;  // said as its kind or its range already
        // r is looked up among the parameter lines of this block kind, so the same number means
        // different things in VELT and RUML blocks.
        const TParamLine* line = CatalogueLine(kind, int(r));
        if (!line) {
            Add("topic-r-catalogue",
                r == -1 ? CpText("\"r\" -1: тема не связана ни с одним параметром блока"_w)
                        : CpText("\"r\" "_w) + std::to_string(r) +
                              CpText(" нет в перечне параметров блока "_w) + std::string(KindDisplay(kind)),
                rRef, path + "/r");
            return;
        }
        Note(rRef, false, std::string(KindDisplay(kind)) + ": " + line->Text);
        SV rest;
        const SV lineCode = LineCode(*line, &rest);
        // Nothing more is said when the line names no code, when the topic code is malformed
        // (already reported), or when the codes agree.
        if (lineCode.empty() || !IsTopicCodeShape(code) || lineCode == code) return;
        std::string suggestion;
        // Looks for a line with the topic's code and the same text after it. For a topic "TMP"
        // whose r names "2 - FLR лифт 1", a line "… - TMP лифт 1" would supply the suggestion. If
        // several lines match, the last one wins.
        for (const TParamLine& other : Catalogue(kind)) {
            SV otherRest;
            if (LineCode(other, &otherRest) == code && otherRest == rest)
                suggestion = std::to_string(other.Tag);
        }
        std::string message = CpText("\"r\" "_w) + std::to_string(r) + CpText(" — параметр \""_w) +
                              line->Text + CpText("\", а тема "_w) + Quote(code);
        if (!suggestion.empty()) message += CpText(" — возможно, \"r\": "_w) + suggestion + "?";
        Add("topic-r-code", std::move(message), rRef, path + "/r", suggestion);
    }

    static std::string TopicCodeMeaning(SV code, int kind) {
        // Captions for a few codes that no catalogue line may explain.
        static const std::map<SV, SV> captions = {
            {"CNN", "Текущий способ подключения к серверу"_w},
            {"PVD", "Провайдер подключения"_w},
            {"LVL", "Уровень сигнала (для GSM GPRS) в %"_w},
            {"BTR", "Уровень заряда АКБ в %"_w},
            {"ALR", "Сигнализация"_w},
        };
        std::string text = CpText("Код темы "_w) + std::string(code);
        if (const auto it = captions.find(code); it != captions.end()) text += ": " + std::string(it->second);
        // Appends every catalogue line of this kind that names the code, each on a new line, after
        // the caption.
        for (const TParamLine& line : Catalogue(kind))
            if (LineCode(line) == code) text += "\n" + line.Text;
        if (!Contains(kTopicCodes, code)) text += CpText(" (не из списка известных кодов)"_w);
        return text;
    }

    // The whole document; every span offset refers into it.
    SV bytes_;
    // Decided once per document in Check, and used by Show when converting text.
    bool utf8_;
    std::vector<TFinding>& out_;
    std::vector<TDocumentNote>* notes_;
};

// Lines and columns of every finding's start and end, in one pass over the document.
void PlaceAll(std::vector<TFinding>& findings, SV bytes, bool utf8) {
    // Points at the fields of the finding it sets, so one sorted pass can fill all of them.
    struct TMark {
        std::size_t offset;
        std::size_t* line;
        std::size_t* column;
    };
    std::vector<TMark> marks;
    marks.reserve(findings.size() * 2);
    for (TFinding& f : findings) {
        marks.push_back({f.Offset, &f.Line, &f.Column});
        // The end mark is the offset just past the finding, giving EndLine and EndColumn.
        marks.push_back({f.Offset + f.Length, &f.EndLine, &f.EndColumn});
    }
    // Sorted by offset so that a single forward pass over the bytes can fill every mark.
    std::sort(marks.begin(), marks.end(), [](const TMark& a, const TMark& b) { return a.offset < b.offset; });
    std::size_t line = 1, column = 1, i = 0;
    // A mark's bytes are the editor's zero characters: the editor drops it.
    if (bytes.substr(0, 3) == kBom) i = 3;
    std::size_t m = 0;
    for (; m < marks.size() && marks[m].offset <= i; ++m) *marks[m].line = line, *marks[m].column = column;
    for (; i < bytes.size() && m < marks.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // A line feed counts as one line break. A carriage return counts only when no line feed
        // follows, so CR LF breaks once.
        if (c == '\n' || (c == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))) {
            ++line;
            column = 1;
        } else if (c != '\r' && (!utf8 || (c & 0xC0) != 0x80)) {
            ++column;
        }
        for (; m < marks.size() && marks[m].offset <= i + 1; ++m)
            *marks[m].line = line, *marks[m].column = column;
    }
    // Marks past the last byte, or left over when the loop ended, take the final position.
    for (; m < marks.size(); ++m) *marks[m].line = line, *marks[m].column = column;
}

// Counts every node of the reader's tree, the root included, for comparison with the number of
// spans.
std::size_t NodeCount(const TJSONValue& node) {
    std::size_t n = 1;
    for (int i = 0; i < node.Count(); ++i) n += NodeCount(*node.GetByIndex(i));
    return n;
}

std::size_t OffsetOf(SV message) {
    // The reader's message is taken to end with "pos " and a number. The digits after the last
    // occurrence give the offset, and a message without it gives 0.
    std::size_t at = message.rfind("pos ");
    std::size_t offset = 0;
    if (at == SV::npos) return 0;
    for (at += 4; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at)
        offset = offset * 10 + std::size_t(message[at] - '0');
    return offset;
}

std::vector<TFinding> Check(SV bytes, std::vector<TDocumentNote>* notes, TDocumentFacts* facts) {
    std::vector<TFinding> findings;
    // Decided once for the whole document. It selects conversion in Show and column counting in
    // PlaceAll.
    const bool utf8 = IsValidUtf8(bytes);
    TChecker checker(bytes, utf8, findings, notes);
    std::size_t start = 0;
    if (bytes.substr(0, 3) == kBom) {
        checker.Add("byte-order-mark", CpText("файл начинается с метки порядка байтов UTF-8"_w), 0, 3, "");
        // Parsing starts after the mark, so offsets from the reader are relative to start.
        start = 3;
    }
    TJSONValue root;
    try {
        TJSONStream stream(bytes.substr(start));
        root.LoadFromStream(stream, {});
    } catch (const std::exception& e) {
        // The reader counts from the start of its stream, so start is added back: "pos 17" after a
        // byte order mark becomes offset 20.
        const std::size_t at = start + OffsetOf(e.what());
        // Marks one byte, or nothing when the offset is at the end of the buffer. No rule runs,
        // and facts are left unchanged.
        checker.Add("json-syntax", e.what(), at, std::min(at + 1, bytes.size()), "");
        PlaceAll(findings, bytes, utf8);
        return findings;
    }
    TScanner scanner(bytes, start, checker.spans);
    // Reserved after the scanner is constructed but before Value runs, so the scanner's reference
    // to spans is unaffected.
    checker.spans.reserve(bytes.size() / 16);
    scanner.Value(0, 0);
    // Everything from the first non-blank byte after the root value to the end of the buffer is
    // reported.
    if (const std::size_t rest = scanner.Position(); rest < bytes.size())
        checker.Add("trailing-content",
                    CpText("после конца документа стоит ещё текст: контроллер его не примет"_w), rest,
                    bytes.size(), "");
    // The places must stand for the reader's nodes one to one; if they ever did not, the rules
    // would read the wrong places, so the document gets no more than its syntax findings.
    if (checker.spans.size() == NodeCount(root)) checker.Run(root);
    // A stable sort keeps the order of findings at the same offset in the order they were added.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const TFinding& a, const TFinding& b) { return a.Offset < b.Offset; });
    PlaceAll(findings, bytes, utf8);
    // Notes are ordered by offset too. Notes with equal offsets may come out in any order.
    if (notes)
        std::sort(notes->begin(), notes->end(),
                  [](const TDocumentNote& a, const TDocumentNote& b) { return a.Offset < b.Offset; });
    if (facts) *facts = checker.facts;
    return findings;
}

}  // namespace

// Findings only, without notes or register facts.
std::vector<TFinding> CheckConfigurationDocument(std::string_view bytes) {
    return Check(bytes, nullptr, nullptr);
}

std::vector<TFinding> CheckConfigurationDocument(std::string_view bytes, std::vector<TDocumentNote>* notes) {
    return Check(bytes, notes, nullptr);
}

// A register entry without a document gets an empty list and empty facts.
std::vector<std::vector<TFinding>> CheckRegisterDocuments(const std::vector<TRegisterDocument>& documents) {
    std::vector<std::vector<TFinding>> result(documents.size());
    std::vector<TDocumentFacts> facts(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i)
        if (documents[i].HasDocument) result[i] = Check(documents[i].Bytes, nullptr, &facts[i]);

    // Each rule across documents: the first holder of a value is named in the findings of the others.
    auto across = [&](SV rule, auto key, auto place, SV what) {
        std::map<std::string, std::size_t> first;
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const std::string k = key(i);
            // An empty key means the value was not recorded, so the document does not take part in
            // this rule.
            if (k.empty()) continue;
            const auto [at, fresh] = first.emplace(k, i);
            if (fresh) continue;
            for (const std::size_t d : {at->second, i}) {
                const std::size_t other = d == i ? at->second : i;
                TFinding f;
                // All three cross-document rule ids used here are in the table, so the lookup is
                // not null.
                f.Severity = FindCheckRule(rule)->Severity;
                f.Rule = std::string(rule);
                f.Message = std::string(what) + CpText(" и у контроллера "_w) + documents[other].Name;
                place(d, f);
                result[d].push_back(std::move(f));
            }
        }
    };
    // Places one finding in document d by running PlaceAll over that document's own bytes.
    auto placeAt = [&](std::size_t d, TFinding& f, std::size_t begin, std::size_t end, const char* path) {
        f.Offset = begin;
        f.Length = end - begin;
        f.Path = path;
        std::vector<TFinding> one{f};
        PlaceAll(one, documents[d].Bytes, IsValidUtf8(documents[d].Bytes));
        f = one[0];
    };
    across(
        "same-will-topic",
        [&](std::size_t i) { return documents[i].HasDocument ? facts[i].willTopic : std::string(); },
        [&](std::size_t d, TFinding& f) {
            placeAt(d, f, facts[d].willBegin, facts[d].willEnd, "mqtt/willTopic");
        },
        "та же тема завещания"_w);
    across(
        "same-building-id",
        [&](std::size_t i) { return documents[i].HasDocument ? facts[i].buildingId : std::string(); },
        [&](std::size_t d, TFinding& f) {
            placeAt(d, f, facts[d].idBegin, facts[d].idEnd, "buildings/0/id");
        },
        "тот же \"id\" здания"_w);
    across(
        "same-mqtt-id",
        [&](std::size_t i) {
            // The key is never empty, so every register entry takes part, including those without
            // a document.
            return std::to_string(documents[i].MqttId) + "/" + std::to_string(documents[i].MqttIndex);
        },
        [&](std::size_t, TFinding& f) { f.Line = f.Column = f.EndLine = f.EndColumn = 1; },
        "те же MqttId и MqttIndex"_w);
    // Sorted again because the cross-document findings were appended after each document's sorted
    // list.
    for (auto& findings : result)
        std::stable_sort(findings.begin(), findings.end(),
                         [](const TFinding& a, const TFinding& b) { return a.Offset < b.Offset; });
    return result;
}

// Any severity other than Error or Warning is counted as a note.
TFindingCounts CountFindings(const std::vector<TFinding>& findings) {
    TFindingCounts counts;
    for (const TFinding& f : findings) {
        if (f.Severity == TFindingSeverity::Error)
            ++counts.Errors;
        else if (f.Severity == TFindingSeverity::Warning)
            ++counts.Warnings;
        else
            ++counts.Notes;
    }
    return counts;
}

bool HasErrors(const std::vector<TFinding>& findings) { return CountFindings(findings).Errors > 0; }

// Lists errors in the order given, with the Line and Column that PlaceAll set, up to max of them.
// The loop keeps running after max but adds nothing more.
std::string FirstErrorsText(const std::vector<TFinding>& findings, int max) {
    std::string text;
    int shown = 0;
    for (const TFinding& f : findings) {
        if (f.Severity != TFindingSeverity::Error || shown == max) continue;
        if (!text.empty()) text += "\n";
        text += CpText("строка "_w) + std::to_string(f.Line) + CpText(", столбец "_w) +
                std::to_string(f.Column) + ": " + f.Message;
        ++shown;
    }
    return text;
}

// The text is the heading line, the first errors, then the question on a line of its own.
std::string WriteWithErrorsQuestion(const std::vector<TFinding>& findings) {
    return CpText("В документе есть ошибки:\n"_w) + FirstErrorsText(findings) +
           CpText("\nВсё равно записать?"_w);
}
