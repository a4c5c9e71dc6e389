// The configuration check: one document per rule with the exact findings
// (severity, rule, line:column), realistic documents without false alarms,
// places in UTF-8 and 1251 text, and the rules across the register.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../tools/zoren-sim/SampleDocument.h"
#include "check/CheckRules.h"
#include "check/ConfigChecker.h"
#include "config/LIFT_ALARM.h"
#include "platform/Cp1251.h"
#include "support/TempDir.h"

namespace {

// Anything that is neither Error nor Warning prints as 'N', so a severity added later would show
// up as a note in the compact text.
char SeverityLetter(TFindingSeverity s) {
    return s == TFindingSeverity::Error ? 'E' : s == TFindingSeverity::Warning ? 'W' : 'N';
}

// "E rule L:C", one finding a line.
std::string Brief(const std::vector<TFinding>& findings) {
    // Joins all findings into one string so a whole expected list compares in one EXPECT_EQ and a
    // mismatch prints every finding; an empty list gives an empty string.
    std::string out;
    for (const TFinding& f : findings)
        out += std::string(1, SeverityLetter(f.Severity)) + " " + f.Rule + " " + std::to_string(f.Line) +
               ":" + std::to_string(f.Column) + "\n";
    return out;
}

// Binary mode lets CR bytes and a byte-order mark reach the checker unchanged; a file that cannot
// be opened yields an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first finding of a rule; a failed expectation when there is none.
TFinding Of(const std::vector<TFinding>& findings, const std::string& rule) {
    // Scans in the order the checker returned, so when a rule fires several times only its
    // earliest finding is inspected.
    for (const TFinding& f : findings)
        if (f.Rule == rule) return f;
    // ADD_FAILURE records a non-fatal failure and the test goes on; the default-constructed
    // finding returned then makes the caller's field checks fail as well, instead of reading past
    // a missing element.
    ADD_FAILURE() << "no " << rule << " in\n" << Brief(findings);
    return {};
}

// One table row: a label printed on failure, the document text, and the exact Brief text expected,
// with findings in the order the checker returns them.
struct Case {
    const char* name;
    const char* json;
    const char* expected;
};

// Around a block line: a valid document whose only block is the given one.
#define BLOCK(b) "{\"mqtt\": {\"host\": \"h\"},\n\"buildings\": [{\"devices\": [\n" b "\n]}]}"

const Case kCases[] = {
    // Syntax.
    {"reader fault", "{\n  \"a\": 1,\n}", "E json-syntax 3:1\n"},
    {"pasted twice", "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": []}\n{\"x\": 1}",
     "W no-building 1:38\nE trailing-content 2:1\n"},
    {"root array", "[]", "E root-kind 1:1\n"},
    // The places follow the reader over what it accepts: blanks inside literals and numbers, escapes.
    {"places after odd tokens",
     "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [], \"staticTopics\": [t r u e, 1 2, \"a\\\"b\", -. , "
     "1e5, { } , "
     "[ ], n u l l, f a l s e], \"zz\": 1}",
     "W no-building 1:38\nW unknown-member 1:123\n"},
    {"root string", " \"w\"", "E root-kind 1:2\n"},
    {"byte-order mark", "\xEF\xBB\xBF{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [{\"devices\": []}]}",
     "E byte-order-mark 1:1\nW no-blocks 1:51\n"},
    {"byte-order mark then a fault", "\xEF\xBB\xBF{\"a\" 1}", "E byte-order-mark 1:1\nE json-syntax 1:6\n"},
    // Kinds.
    {"port as string", "{\"mqtt\": {\"host\": \"h\",\n  \"port\": \"8883\"}}",
     "W no-building 1:1\nW member-kind 2:11\n"},
    {"qos as boolean, host as number", "{\"mqtt\": {\"host\": 5, \"qos\": true}}",
     "W no-building 1:1\nW member-kind 1:19\nW member-kind 1:29\n"},
    {"flags", "{\"mqtt\": {\"host\": \"h\", \"retain\": 1, \"buffering\": \"yes\", \"addTimestamp\": {}}}",
     "W no-building 1:1\nN flag-text 1:34\nW member-kind 1:50\nW member-kind 1:73\n"},
    {"mqtt not an object", "{\"mqtt\": [], \"buildings\": []}", "W member-kind 1:10\nW no-building 1:27\n"},
    // Ranges.
    {"port cut", "{\"mqtt\": {\"host\": \"h\", \"port\": 70000, \"qos\": 300}}",
     "W no-building 1:1\nE port-range 1:32\nE qos-range 1:46\n"},
    {"port zero, fraction", "{\"mqtt\": {\"host\": \"h\", \"port\": 0, \"qos\": 1.5}}",
     "W no-building 1:1\nE port-range 1:32\nW not-integer 1:42\n"},
    {"addr, r and w",
     BLOCK("{\"type\": \"SYS\", \"addr\": 300, \"topics\": {\"MQT\": {\"CNN\": {\"r\": 200, \"w\": -2}}}}"),
     "E addr-range 3:25\nE topic-number-range 3:62\nE topic-number-range 3:72\n"},
    {"building port",
     "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [{\"connection\": {\"port\": 0}, \"devices\": []}]}",
     "E port-range 1:63\nW no-blocks 1:78\n"},
    {"loop type",
     BLOCK("{\"type\": \"VELT\", \"params\": {\"type1\": 5, \"type2\": \"x\", \"debug\": true}}"),
     "E loop-type-range 3:38\nW member-kind 3:50\nW member-kind 3:64\n"},
    // Unknown members.
    {"slips", "{\"mqtt\": {\"hots\": \"h\"}, \"Buildings\": []}",
     "W no-building 1:1\nW empty-host 1:2\nW unknown-member 1:11\nW unknown-member 1:25\n"},
    {"unknown levels alone",
     "{\"mqtt\": {\"host\": \"h\"}, \"staticTopics\": {\"anything\": 1}, \"buildings\": []}",
     "W no-building 1:71\n"},
    {"block and params members", BLOCK("{\"type\": \"RUML\", \"adr\": 1, \"params\": {\"debg\": 0}}"),
     "W unknown-member 3:18\nW unknown-member 3:39\n"},
    // Blocks.
    {"block type", BLOCK("{\"type\": \"sys\"}, {\"addr\": 1}, 5"),
     "W no-blocks 2:27\nW block-type 3:10\nW block-type 3:18\nW member-kind 3:31\n"},
    {"devices not an array", "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [{\"devices\": 1}]}",
     "W member-kind 1:51\nW no-blocks 1:51\n"},
    {"same addr, two SYS",
     BLOCK("{\"type\": \"SYS\"}, {\"type\": \"VELT\", \"addr\": 0}, {\"type\": \"SYS\", \"addr\": 2}"),
     "W duplicate-addr 3:43\nW sys-duplicate 3:56\n"},
    {"params holding an object",
     BLOCK("{\"type\": \"VELT\", \"params\": {\"type1\": {}}}, {\"type\": \"SYS\"}"),
     "E params-nested 3:38\nW duplicate-addr 3:53\n"},
    // Lift alarms.
    {"alarm entries",
     BLOCK("{\"type\": \"RUML\", \"params\": {\"alarm4.1\": \"1,1,1,1,x\", \"alarm1.1\": \"2,1,1,1,\", "
           "\"alarm1.2\": \"1,1,1,\", \"alarm1.3\": \"0,5,1,2,\"}}"),
     "W alarm-entry 3:29\nW alarm-entry 3:66\nW alarm-entry 3:90\n"},
    {"sixth alarm",
     BLOCK("{\"type\": \"RUML\", \"params\": {\"alarm1.1\": \"1,1,1,1,\", \"alarm1.2\": \"1,1,1,1,\", "
           "\"alarm1.3\": \"1,1,1,1,\", \"alarm1.4\": \"1,1,1,1,\", \"alarm1.5\": \"1,1,1,1,\", "
           "\"alarm2.1\": \"1,1,1,1,\"}}"),
     "W alarm-ignored 3:149\n"},
    // MQTT objects and topics.
    {"object names",
     BLOCK("{\"type\": \"SYS\", \"topics\": {\"XYZ\": {}, \"LFT/x\": {}, \"LFT/\": {}, \"LTF/1\": {}}}"),
     "N object-prefix 3:28\nW object-number 3:39\nW object-number 3:52\nN object-prefix 3:64\n"},
    {"topic codes",
     BLOCK("{\"type\": \"SYS\", \"topics\": {\"MQT\": {\"cnn\": {\"r\": 1}, \"CNX\": {\"r\": 1}, \"PVD\": "
           "2}}}"),
     "W topic-code 3:36\nN topic-code-unknown 3:53\nW member-kind 3:77\n"},
    {"duplicates",
     "{\"mqtt\": {\"host\": \"h\", \"host\": \"i\"}, \"buildings\": [{\"devices\": [\n"
     "{\"type\": \"SYS\", \"topics\": {\"MQT\": {\"CNN\": {\"r\": 1}, \"CNN\": {\"r\": 1}}}}]}]}",
     "W duplicate-member 1:24\nW duplicate-member 2:53\n"},
    {"r missing, outside the catalogue, -1",
     BLOCK("{\"type\": \"VELT\", \"topics\": {\"FAL/1\": {\"ALR\": {\"w\": 1}, \"STT\": {\"r\": 11}, "
           "\"TMP\": {\"r\": -1}}}}"),
     "W topic-r-missing 3:39\nW topic-r-catalogue 3:69\nW topic-r-catalogue 3:87\n"},
    {"r of another code",
     BLOCK("{\"type\": \"RUML\", \"topics\": {\"LFT/1\": {\"MOD\": {\"r\": 2}, \"FLR\": {\"r\": 2}}}}"),
     "W topic-r-code 3:52\n"},
    // The document as a whole.
    {"several buildings",
     "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [{\"devices\": [{\"type\": \"SYS\"}]}, {}]}",
     "W buildings-several 1:71\n"},
    {"no blocks", "{\"mqtt\": {\"host\": \"h\"}, \"buildings\": [{}]}", "W no-blocks 1:39\n"},
    {"empty host, password without colon",
     "{\"mqtt\": {\"host\": \"\"}, \"http\": {\"password\": \"admin\"}, \"buildings\": [{\"devices\": "
     "[{\"type\": \"SYS\"}]}]}",
     "W empty-host 1:19\nW http-password-colon 1:45\n"},
};

// A parameterised fixture, so each kCases row runs and reports as its own test.
class CheckTable : public testing::TestWithParam<Case> {};

TEST_P(CheckTable, GivesExactlyTheseFindings) {
    const Case& c = GetParam();
    // Comparing the whole Brief text checks the count, order, severity and place of every finding
    // at once; the case name and document are printed on failure.
    EXPECT_EQ(Brief(CheckConfigurationDocument(c.json)), c.expected) << c.name << "\n" << c.json;
}

INSTANTIATE_TEST_SUITE_P(Rules, CheckTable, testing::ValuesIn(kCases));

// Checks in both directions: every finding from any case must be a registered rule with the
// registered severity, and every registered rule must occur in some case.
TEST(ConfigChecker, EveryRuleOfTheTableHasACaseAndEveryFindingARule) {
    std::set<std::string> seen;
    for (const Case& c : kCases)
        for (const TFinding& f : CheckConfigurationDocument(c.json)) {
            const TCheckRule* rule = FindCheckRule(f.Rule);
            // ASSERT_NE ends the test at the first unregistered rule, so rule is never
            // dereferenced as null on the next line.
            ASSERT_NE(rule, nullptr) << f.Rule;
            EXPECT_EQ(rule->Severity, f.Severity) << f.Rule;
            seen.insert(f.Rule);
        }
    // Ids starting with "same-" compare documents across the register and come only from
    // CheckRegisterDocuments, so no single-document case can produce them.
    for (const TCheckRule& r : CheckRules())
        if (r.Id.substr(0, 5) != "same-") EXPECT_TRUE(seen.count(std::string(r.Id))) << r.Id;
}

TEST(ConfigChecker, RealisticDocumentsRaiseNoErrorOrWarning) {
    // The assertion stops the test when the fixture cannot be read, so the failure says that
    // rather than listing findings about an empty document.
    const std::string fixture = FileText(ZOREN_TEST_DATA "/mqtt.json");
    ASSERT_FALSE(fixture.empty());
    // Notes are allowed; any error or warning in the fixture or in the simulator's sample fails
    // and prints its rule and place.
    for (const std::string& doc : {fixture, std::string(kSampleDocument)})
        for (const TFinding& f : CheckConfigurationDocument(doc))
            EXPECT_EQ(f.Severity, TFindingSeverity::Note) << f.Rule << " " << f.Line << ":" << f.Column;
    // A district's document is the sample with the simulator's own mark at its root: that member,
    // which no real controller's document has, is the one thing said.
    std::string district(kSampleDocument);
    // Index 1 is just after the opening brace, so the simulator member becomes the first root
    // member; its trailing comma needs the sample's root to have a member after it.
    district.insert(1, "\n  \"simulator\": { \"controller\": 7, \"port\": 40007 },");
    std::string said;
    for (const TFinding& f : CheckConfigurationDocument(district))
        if (f.Severity != TFindingSeverity::Note) said += f.Rule + " " + f.Path + "\n";
    EXPECT_EQ(said, "unknown-member simulator\n");
}

TEST(ConfigChecker, MessagesSayWhatTheReadingMakesOfTheValue) {
    const auto port =
        Of(CheckConfigurationDocument("{\"mqtt\": {\"host\": \"h\", \"port\": \"8883\"}}"), "member-kind");
    EXPECT_EQ(port.Message, std::string("порт задан строкой \"8883\": будет использовано 1883"_w));
    EXPECT_EQ(port.Path, "mqtt/port");
    const auto cut =
        Of(CheckConfigurationDocument("{\"mqtt\": {\"host\": \"h\", \"port\": 70000}}"), "port-range");
    // 70000 - 65536 = 4464: the message gives the value the port wraps to in 16 bits.
    EXPECT_EQ(cut.Message, std::string("порт 70000 вне диапазона 1..65535: превратится в 4464"_w));
    const auto r = Of(CheckConfigurationDocument(
                          BLOCK("{\"type\": \"SYS\", \"topics\": {\"MQT\": {\"CNN\": {\"r\": 200}}}}")),
                      "topic-number-range");
    // 200 - 256 = -56, which is 200 read as a signed byte; that is the value the message says "r"
    // turns into.
    EXPECT_EQ(r.Message, std::string("\"r\" 200 вне диапазона -1..127: превратится в -56"_w));
    const auto slip = Of(CheckConfigurationDocument("{\"mqtt\": {\"hots\": \"h\"}}"), "unknown-member");
    EXPECT_EQ(slip.Message, std::string("неизвестный член \"hots\" — возможно, \"host\"?"_w));
    // Suggestion carries the bare replacement apart from the message, and Path is the
    // slash-separated route to the member.
    EXPECT_EQ(slip.Suggestion, "host");
    EXPECT_EQ(slip.Path, "mqtt/hots");
    const auto lift = Of(CheckConfigurationDocument(
                             BLOCK("{\"type\": \"RUML\", \"topics\": {\"LFT/1\": {\"MOD\": {\"r\": 2}}}}")),
                         "topic-r-code");
    EXPECT_EQ(lift.Message,
              std::string("\"r\" 2 — параметр \"2 - FLR лифт 1\", а тема \"MOD\" — возможно, \"r\": 1?"_w));
    // The path goes through array indexes (building 0, device 0) and writes the object name LFT/1
    // as it stands, so its own slash looks like a separator.
    EXPECT_EQ(lift.Path, "buildings/0/devices/0/topics/LFT/1/MOD/r");
    EXPECT_EQ(lift.Suggestion, "1");
    // The lowercase type gets the uppercase type as its suggestion.
    EXPECT_EQ(Of(CheckConfigurationDocument(BLOCK("{\"type\": \"sys\"}")), "block-type").Suggestion, "SYS");
}

TEST(ConfigChecker, ColumnsCountCharactersAndEveryKindOfLineBreak) {
    // UTF-8: two-byte letters count once; 1251: every byte is a letter.
    const std::string utf8 = "{\"mqtt\": {\"host\": \"h\"}, \"ключ\": 1, \"x\": 2}";
    const auto u = CheckConfigurationDocument(utf8);
    EXPECT_EQ(Brief(u), "W no-building 1:1\nW unknown-member 1:25\nW unknown-member 1:36\n");
    EXPECT_EQ(u[1].Message, std::string("неизвестный член \"ключ\": не читается"_w));
    // The key's quotes sit at columns 25 and 30; EndColumn 31 is one past the closing quote.
    EXPECT_EQ(u[1].EndColumn, 31u);
    const std::string cp1251 = Utf8ToCp1251(utf8);
    // In 1251 each letter is one byte, so the same columns come from a different byte count; the
    // message must match the UTF-8 one too.
    EXPECT_EQ(Brief(CheckConfigurationDocument(cp1251)), Brief(u));
    EXPECT_EQ(CheckConfigurationDocument(cp1251)[1].Message, u[1].Message);
    for (const char* br : {"\r\n", "\n", "\r"}) {
        const std::string doc = std::string("{\"mqtt\": {\"host\": \"h\",") + br + br + "  \"qos\": 3}}";
        const TFinding f = Of(CheckConfigurationDocument(doc), "qos-range");
        EXPECT_EQ(f.Line, 3u) << br;
        EXPECT_EQ(f.Column, 10u);
        EXPECT_EQ(f.EndLine, 3u);
        EXPECT_EQ(f.EndColumn, 11u);
    }
}

// The checker must report alarm-entry exactly when LIFT_ALARM::Parse refuses the same key and
// value. The entries cover other alarm numbers, a padded key, extra fields, a short list, a first
// field of 2, a letter, an empty field and a blank value.
TEST(ConfigChecker, AlarmReasonsAgreeWithTheAlarmParse) {
    const std::pair<const char*, const char*> entries[] = {
        {"alarm1.1", "0,5,1,2,"},  {"alarm4.1", "0,5,1,2,"},      {"alarm1.6", "0,5,1,2,"},
        {"alarm1.10", "0,5,1,2,"}, {" alarm3.5 ", "1,1,1,1,x,y"}, {"alarm1.1", "1,1,1"},
        {"alarm1.1", "2,1,1,1,"},  {"alarm1.1", "1,a,1,1,"},      {"alarm1.1", "1,,1,1,"},
        {"alarm1.1", "  "},
    };
    for (const auto& [key, value] : entries) {
        // A fresh LIFT_ALARM for each entry, so one entry's parse cannot affect the next.
        LIFT_ALARM alarm;
        const std::string json =
            std::string("{\"mqtt\": {\"host\": \"h\"},\n\"buildings\": [{\"devices\": [\n") +
            "{\"type\": \"RUML\", \"params\": {\"" + key + "\": \"" + value + "\"}}\n]}]}";
        // Any alarm-entry finding in the compact text counts as a refusal.
        const bool refused = Brief(CheckConfigurationDocument(json)).find("alarm-entry") != std::string::npos;
        EXPECT_EQ(refused, !alarm.Parse(key, value)) << key << " " << value;
    }
}

TEST(ConfigChecker, HoverNotesNameTheCatalogueLineAndTheObjectKind) {
    const std::string doc = BLOCK("{\"type\": \"RUML\", \"topics\": {\"LFT/2\": {\"FLR\": {\"r\": 12}}}}");
    std::vector<TDocumentNote> notes;
    // Notes come back through the optional out-parameter; each one covers a byte range given by
    // Offset and Length in the document.
    CheckConfigurationDocument(doc, &notes);
    // Returns the text of the note whose range contains the first occurrence of the given text, or
    // "(none)". Each probe text occurs only once in doc, so find lands on the intended token.
    auto at = [&](const std::string& text) {
        const std::size_t offset = doc.find(text);
        for (const TDocumentNote& n : notes)
            if (n.Offset <= offset && offset < n.Offset + n.Length) return n.Text;
        return std::string("(none)");
    };
    EXPECT_EQ(at("LFT/2"), std::string("Объект MQTT: Лифт 2"_w));
    EXPECT_EQ(at("FLR"), std::string("Код темы FLR\n2 - FLR лифт 1\n12 - FLR лифт 2\n22 - FLR лифт 3"_w));
    EXPECT_EQ(at("12"), std::string("РУМЛ: 12 - FLR лифт 2"_w));
}

TEST(ConfigChecker, RegisterRulesNameTheOtherController) {
    // Builds a document with one building holding one SYS block, varying only the will topic and
    // the building id, which are the values the register rules compare.
    auto doc = [](const char* will, const char* id) {
        return std::string("{\"mqtt\": {\"host\": \"h\", \"willTopic\": \"") + will +
               "\"}, \"buildings\": [{\"id\": \"" + id + "\", \"devices\": [{\"type\": \"SYS\"}]}]}";
    };
    // A and C share MqttId 1, index 1 and building id 10; A and B share will topic z/1. D has no
    // document and gets no findings.
    std::vector<TRegisterDocument> docs = {
        {"A", 1, 1, true, doc("z/1", "10")},
        {"B", 2, 1, true, doc("z/1", "11")},
        {"C", 1, 1, true, doc("z/3", "10")},
        {"D", 4, 1, false, ""},
    };
    const auto found = CheckRegisterDocuments(docs);
    // One findings list per register entry, in input order.
    ASSERT_EQ(found.size(), 4u);
    // A shares something with both others. Its will-topic finding is at column 37 and its
    // building-id finding at column 66, the starts of those values.
    EXPECT_EQ(Brief(found[0]), "W same-mqtt-id 1:1\nW same-will-topic 1:37\nW same-building-id 1:66\n");
    // B's only shared value is its will topic, and the message names the other controller, A.
    EXPECT_EQ(found[1][0].Message, std::string("та же тема завещания и у контроллера A"_w));
    EXPECT_EQ(Brief(found[2]), "W same-mqtt-id 1:1\nW same-building-id 1:66\n");
    EXPECT_TRUE(found[3].empty());
}

TEST(ConfigChecker, FirstErrorsTextNamesLineAndColumn) {
    const auto f = CheckConfigurationDocument("{\"mqtt\": {\"host\": \"h\",\n\"qos\": 5, \"port\": -1}}");
    EXPECT_EQ(FirstErrorsText(f, 1), std::string("строка 2, столбец 8: qos 5 вне диапазона 0..2"_w));
    EXPECT_EQ(CountFindings(f).Errors, 2);
    EXPECT_TRUE(HasErrors(f));
}

// The verdict of Debian's JSON Schema validator on each document: "valid", "invalid", or
// "unparsable" for what only this reader accepts ("t r u e").
std::vector<std::string> SchemaVerdicts(const std::vector<std::string>& documents, const TempDir& dir) {
    // Runs one Python process for all documents: the schema first, then each document path, and
    // one output line per document in argument order. Documents Python's json module cannot load
    // print "unparsable".
    std::string command =
        "/usr/bin/python3 -c '"
        "import json, sys, jsonschema\n"
        "v = jsonschema.Draft202012Validator(json.load(open(sys.argv[1], encoding=\"utf-8\")))\n"
        "for f in sys.argv[2:]:\n"
        "    try:\n"
        "        d = json.load(open(f, encoding=\"utf-8\"))\n"
        "    except ValueError:\n"
        "        print(\"unparsable\")\n"
        "        continue\n"
        "    print(\"valid\" if v.is_valid(d) else \"invalid\")\n"
        "' " ZOREN_SCHEMA_FILE;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // Files are named by index, so the order of the verdicts follows the order of the
        // documents.
        const std::string file = dir / ("d" + std::to_string(i) + ".json");
        TempDir::WriteFile(file, documents[i]);
        command += " " + file;
    }
    std::vector<std::string> verdicts;
    // When popen fails the vector stays empty, and the caller's size assertion reports it.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, p)) verdicts.emplace_back(line, std::strcspn(line, "\n"));
        ::pclose(p);
    }
    return verdicts;
}

TEST(ConfigChecker, SchemaRefusesExactlyTheDocumentsWithFindingsItCanExpress) {
    std::vector<std::string> documents{
        FileText(ZOREN_TEST_DATA "/mqtt.json"), std::string(kSampleDocument),
        // The loop settings as texts, read through their leading number.
        BLOCK("{\"type\": \"VELT\", \"params\": {\"type1\": \"2\", \"type2\": \"7\"}}"),
        BLOCK("{\"type\": \"VELT\", \"params\": {\"type1\": \" 4\", \"debug\": \"1\"}}")};
    // Every table case is added too, so each rule's document meets the schema.
    for (const Case& c : kCases) documents.emplace_back(c.json);
    // What a schema reads differently: no JSON (syntax, mark, trailing text) or the last of two members.
    std::vector<std::string> compared;
    std::vector<bool> expressed;
    for (const std::string& d : documents) {
        bool skip = false, expressible = false;
        // skip is set when any finding has one of the four listed rules; expressible is set when
        // any finding's rule is marked schema-expressible.
        for (const TFinding& f : CheckConfigurationDocument(d)) {
            skip |= f.Rule == "json-syntax" || f.Rule == "byte-order-mark" || f.Rule == "trailing-content" ||
                    f.Rule == "duplicate-member";
            expressible |= FindCheckRule(f.Rule)->SchemaExpressible;
        }
        if (skip) continue;
        compared.push_back(d);
        expressed.push_back(expressible);
    }
    // Guards against the filter dropping most documents: at least 26 must remain to be compared.
    ASSERT_GT(compared.size(), 25u);
    TempDir dir;
    const std::vector<std::string> verdicts = SchemaVerdicts(compared, dir);
    // A missing Python module gives no output lines; this assertion stops the test before verdicts
    // is indexed.
    ASSERT_EQ(verdicts.size(), compared.size()) << "python3-jsonschema missing?";
    // Documents only this reader accepts are passed over. Every other document must be "invalid"
    // exactly when it has a schema-expressible finding.
    for (std::size_t i = 0; i < compared.size(); ++i)
        if (verdicts[i] != "unparsable")
            EXPECT_EQ(verdicts[i], expressed[i] ? "invalid" : "valid")
                << compared[i] << "\n"
                << Brief(CheckConfigurationDocument(compared[i]));
}

}  // namespace
