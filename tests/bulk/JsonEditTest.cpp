// Text-keeping edits: worked cases of the layout an edit produces, the errors,
// and a property over documents and random edits: the result parses, its tree
// is the old tree with exactly that change, the bytes outside the edit stay.
#include <gtest/gtest.h>

#include <random>

#include "bulk/JsonEdit.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "support/TempDir.h"

namespace {

// A JSON tree as the reader sees it, comparable as a whole.
struct Model {
    // Scalars keep their text in scalar; containers keep ordered name/child pairs. Array children
    // are named by their index, so a path step like "l/1" matches an array element the same way a
    // member name does. The defaulted == compares the whole tree, order included.
    TJSONValueType type = TJSONValueType::jtNull;
    std::string scalar;
    std::vector<std::pair<std::string, Model>> kids;
    bool operator==(const Model&) const = default;
};

// Recurses through containers, naming object members by key and array elements by position; every
// other node stores AsString().
Model FromNode(const TJSONValue& v) {
    Model m;
    m.type = v.ValueType;
    if (v.ValueType == TJSONValueType::jtObject || v.ValueType == TJSONValueType::jtArray) {
        for (int i = 0; i < v.Count(); ++i) {
            const TJSONValue* k = v.GetByIndex(i);
            m.kids.emplace_back(v.ValueType == TJSONValueType::jtObject ? k->Name.str() : std::to_string(i),
                                FromNode(*k));
        }
    } else {
        m.scalar = v.AsString();
    }
    return m;
}

// After the value is read, anything left in the stream must be whitespace; each other character
// adds a "trailing text" failure.
Model Parse(std::string_view text) {
    TJSONValue v;
    TJSONStream stream(text);
    v.LoadFromStream(stream, {});
    char c;
    while (stream.Read(c)) EXPECT_TRUE(c == ' ' || c == '\n' || c == '\r' || c == '\t') << "trailing text";
    return FromNode(v);
}

// A lone value: the reader wants a delimiter after a number, so it goes inside an array.
Model ParseValue(const std::string& text) { return Parse("[" + text + "]").kids.at(0).second; }

// Every path of the tree, containers included.
void Paths(const Model& m, const std::string& prefix, std::vector<std::string>& out) {
    // Depth-first, with each parent before its children: {"a":[1]} gives "a" and then "a/0".
    for (const auto& [name, kid] : m.kids) {
        const std::string p = prefix.empty() ? name : prefix + "/" + name;
        out.push_back(p);
        Paths(kid, p, out);
    }
}

// Splits on every '/' and keeps empty pieces: "a/" gives {"a", ""} and "" gives {""}.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> s;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = path.find('/', from);
        s.push_back(path.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return s;
        from = at + 1;
    }
}

// The expected tree after the edit; false when the path cannot be edited.
bool Expect(Model& m, const std::vector<std::string>& seg, std::size_t i, const TJsonEdit& e,
            const Model& value) {
    // Descending into a scalar, or a scalar root, makes the path uneditable.
    if (m.type != TJSONValueType::jtObject && m.type != TJSONValueType::jtArray) return false;
    auto it = std::find_if(m.kids.begin(), m.kids.end(), [&](auto& k) { return k.first == seg[i]; });
    const bool last = i + 1 == seg.size();
    // A missing step: arrays never grow by index. A rename of a missing member counts as already
    // done only at the last step and only when the new name exists. Removing something missing
    // succeeds with no change.
    if (it == m.kids.end()) {
        if (m.type == TJSONValueType::jtArray) return false;
        if (e.Op == TJsonEditOp::Rename)  // renamed already: nothing to do
            return last &&
                   std::any_of(m.kids.begin(), m.kids.end(), [&](auto& k) { return k.first == e.Value; });
        if (e.Op == TJsonEditOp::Remove) return true;
        Model inner = value;
        // Set builds the missing chain from the innermost step outward. For seg {"x","y","z"} at
        // i=0, it makes {"z":v}, then {"y":{"z":v}}, and appends it as "x" after the last sibling.
        for (std::size_t k = seg.size() - 1; k > i; --k) {
            Model o;
            o.type = TJSONValueType::jtObject;
            o.kids.emplace_back(seg[k], inner);
            inner = o;
        }
        m.kids.emplace_back(seg[i], inner);
        return true;
    }
    if (!last) return Expect(it->second, seg, i + 1, e, value);
    if (e.Op == TJsonEditOp::Set) {
        it->second = value;
    } else if (e.Op == TJsonEditOp::Remove) {
        m.kids.erase(it);
        if (m.type == TJSONValueType::jtArray)
            for (std::size_t k = 0; k < m.kids.size(); ++k) m.kids[k].first = std::to_string(k);
    } else {
        // Rename works only in objects and fails when another member already has the new name;
        // renaming a member to its own name succeeds.
        if (m.type != TJSONValueType::jtObject) return false;
        if (it->first != e.Value &&
            std::any_of(m.kids.begin(), m.kids.end(), [&](auto& k) { return k.first == e.Value; }))
            return false;
        it->first = e.Value;
    }
    return true;
}

// Reads a file from the directory given by ZOREN_TEST_DATA.
std::string Data(const std::string& name) {
    return TempDir::ReadFile(std::string(ZOREN_TEST_DATA) + "/" + name);
}

TEST(JsonEdit, KeepsTheLayoutOfTheDocument) {
    struct Case {
        const char* what;
        std::string doc;
        TJsonEdit edit;
        std::string want;
    };
    const Case cases[] = {
        {"set replaces only the value",
         "{\n  \"mqtt\": {\"host\" :  \"a\", \"port\": 1}\n}\n",
         {TJsonEditOp::Set, "mqtt/host", "\"b.local\""},
         "{\n  \"mqtt\": {\"host\" :  \"b.local\", \"port\": 1}\n}\n"},
        {"add after the last sibling, its indent and separator",
         "{\r\n    \"a\": 1,\r\n    \"b\":2\r\n}",
         {TJsonEditOp::Set, "c", "true"},
         "{\r\n    \"a\": 1,\r\n    \"b\":2,\r\n    \"c\":true\r\n}"},
        {"missing parents become objects in the document's steps",
         "{\n\t\"a\": 1\n}",
         {TJsonEditOp::Set, "x/y/z", "2"},
         "{\n\t\"a\": 1,\n\t\"x\": {\n\t\t\"y\": {\n\t\t\t\"z\": 2\n\t\t}\n\t}\n}"},
        {"add into an empty object",
         "{\n  \"m\": {}\n}",
         {TJsonEditOp::Set, "m/k", "\"v\""},
         "{\n  \"m\": {\n    \"k\": \"v\"\n  }\n}"},
        {"one-line document stays on one line",
         "{\"a\":{\"b\":1}}",
         {TJsonEditOp::Set, "a/c/d", "[1, 2]"},
         "{\"a\":{\"b\":1, \"c\":{\"d\":[1, 2]}}}"},
        {"remove a middle member with its comma",
         "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}",
         {TJsonEditOp::Remove, "b", ""},
         "{\n  \"a\": 1,\n  \"c\": 3\n}"},
        {"remove the last member with the comma before it",
         "{\n  \"a\": 1,\n  \"b\": 2\n}",
         {TJsonEditOp::Remove, "b", ""},
         "{\n  \"a\": 1\n}"},
        {"remove the only member", "{\"m\": { \"a\": 1 }}", {TJsonEditOp::Remove, "m/a", ""}, "{\"m\": {}}"},
        {"remove an array element",
         "{\"l\": [1, 2, 3]}",
         {TJsonEditOp::Remove, "l/1", ""},
         "{\"l\": [1, 3]}"},
        {"rename keeps the value's bytes",
         "{\"hots\" : \"x\"}",
         {TJsonEditOp::Rename, "hots", "host"},
         "{\"host\" : \"x\"}"},
        {"a trailing slash is ignored", "{\"a\": 1}", {TJsonEditOp::Set, "a/", "5"}, "{\"a\": 5}"},
        {"through an array element",
         "{\"b\":[{\"d\":[{\"addr\":1}]}]}",
         {TJsonEditOp::Set, "b/0/d/0/addr", "7"},
         "{\"b\":[{\"d\":[{\"addr\":7}]}]}"},
    };
    // Each case must succeed, report Changed, and produce the expected text byte for byte.
    for (const Case& c : cases) {
        const TJsonEditResult r = ApplyJsonEdit(c.doc, c.edit);
        ASSERT_TRUE(r.Ok) << c.what << ": " << r.Error;
        EXPECT_EQ(r.Text, c.want) << c.what;
        EXPECT_TRUE(r.Changed) << c.what;
    }
}

TEST(JsonEdit, RefusesWhatCannotBeEditedAndNamesThePath) {
    struct Case {
        std::string doc;
        TJsonEdit edit;
        std::string error;  // UTF-8
    };
    const Case cases[] = {
        {"{\"b\":[1]}",
         {TJsonEditOp::Set, "b/3/x", "1"},
         "Путь \"b/3/x\": нет элемента \"3\" в массиве из 1"},
        {"{\"m\":{\"host\":\"a\"}}",
         {TJsonEditOp::Set, "m/host/x", "1"},
         "Путь \"m/host/x\": \"m/host\" — не объект и не массив"},
        {"{\"a\":1,\"b\":2}", {TJsonEditOp::Rename, "a", "b"}, "Путь \"a\": член \"b\" уже есть"},
        {"{\"a\":1}", {TJsonEditOp::Rename, "x", "y"}, "Путь \"x\": нет такого члена"},
        {"{\"l\":[1]}",
         {TJsonEditOp::Rename, "l/0", "y"},
         "Путь \"l/0\": переименовать можно только член объекта"},
        {"{\"a\":1}",
         {TJsonEditOp::Set, "a", "host"},
         "Путь \"a\": значение не является JSON (текст заключите в кавычки)"},
        {"{\"a\":1}", {TJsonEditOp::Set, "", "1"}, "Не задан путь"},
    };
    for (const Case& c : cases) {
        const TJsonEditResult r = ApplyJsonEdit(c.doc, c.edit);
        EXPECT_FALSE(r.Ok);
        // Errors come back in CP1251 and are converted to UTF-8 before comparing with these
        // literals.
        EXPECT_EQ(Cp1251ToUtf8(r.Error), c.error);
    }
    // An unparsable document is reported with a fixed prefix followed by the parser's message.
    const TJsonEditResult broken = ApplyJsonEdit("{\"a\": 1,", {TJsonEditOp::Set, "a", "2"});
    EXPECT_FALSE(broken.Ok);
    EXPECT_TRUE(Cp1251ToUtf8(broken.Error).starts_with("Документ не разбирается: ")) << broken.Error;
}

TEST(JsonEdit, AlreadyAsAskedChangesNothing) {
    const std::string doc = "{\"a\": 1, \"b\": 2}";
    // Each edit is already satisfied: same value, missing member, and a rename whose target
    // exists. The text must come back identical with Changed false.
    for (const TJsonEdit& e :
         {TJsonEdit{TJsonEditOp::Set, "a", "1"}, TJsonEdit{TJsonEditOp::Remove, "zz", ""},
          TJsonEdit{TJsonEditOp::Rename, "x", "b"}}) {
        const TJsonEditResult r = ApplyJsonEdit(doc, e);
        ASSERT_TRUE(r.Ok) << e.Path;
        EXPECT_FALSE(r.Changed) << e.Path;
        EXPECT_EQ(r.Text, doc);
    }
}

TEST(JsonEdit, KeepsTheDocumentsEncoding) {
    // A UTF-8 document gets UTF-8 bytes; a 1251 one keeps 1251; names are found in either.
    const std::string utf8 = "\xEF\xBB\xBF{\"имя\": \"старое\"}";
    TJsonEditResult r =
        ApplyJsonEdit(utf8, {TJsonEditOp::Set, std::string("имя"_w), std::string("\"Дом №1\""_w)});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Text, "\xEF\xBB\xBF{\"имя\": \"Дом №1\"}");
    // The BOM is 3 bytes; `{"имя": ` is 11 UTF-8 bytes: brace, two quotes, colon, space, and 6
    // bytes for the Cyrillic name.
    EXPECT_EQ(r.Offset, 3u + 11u);  // behind the mark and «{"имя": »

    const std::string cp = Utf8ToCp1251("{\"имя\": \"старое\"}");
    // Path and value are given the same way as for the UTF-8 document; the result must stay in
    // CP1251.
    r = ApplyJsonEdit(cp, {TJsonEditOp::Set, std::string("имя"_w), std::string("\"Дом №1\""_w)});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Text, Utf8ToCp1251("{\"имя\": \"Дом №1\"}"));
}

TEST(JsonEdit, TemplatesTakeTheControllersFields) {
    ZOREN_OBJECT c;
    c.Name = "Дом \"5\""_w;
    c.Ip = "10.0.0.5:80";
    c.MqttId = 1005;
    c.MqttIndex = 7;
    // Known fields are replaced, and the quotes in Name are escaped because the value sits inside
    // a JSON string. Unknown {x} and a lone { stay as written.
    EXPECT_EQ(ExpandValueTemplate("\"zoren/{MqttId}/{MqttIndex}/{Ip}/{Name}\" {x} {", c),
              "\"zoren/1005/7/10.0.0.5:80/"_w.data() + std::string("Дом \\\"5\\\"\" {x} {"_w));
    EXPECT_TRUE(HasValueTemplate("a{Name}"));
    // Field names are case-sensitive: {name} is not a template.
    EXPECT_FALSE(HasValueTemplate("{name}"));
}

TEST(JsonEdit, PropertyTheTreeChangesByExactlyTheEdit) {
    // Covers a CP1251 document, CRLF line ends, empty containers and an array root.
    const std::vector<std::string> documents = {
        Data("mqtt.json"),
        Utf8ToCp1251(Data("json/pass/nested.json")),
        "{\r\n  \"a\": [1, {\"b\": null}],\r\n  \"c\": {}\r\n}\r\n",
        "{\"x\":{\"y\":[[],{}],\"z\":\"\xD0\xE0\"}}",
        "[ {\"k\": 1}, 2 ]",
    };
    const std::vector<std::string> values = {
        "1", "\"text\"", "null", "true", "{\"n\": [1, 2]}", "[]", "-2.5E3", "\"zoren/{MqttId}/status\""};
    const std::vector<std::string> fresh = {"new", "willTopic", "q", "0"};
    // A fixed seed makes the random edits the same on every run.
    std::mt19937 random(20261213);
    ZOREN_OBJECT controller;
    controller.MqttId = 42;
    int edits = 0, changed = 0;
    for (const std::string& doc : documents) {
        const Model before = Parse(doc);
        std::vector<std::string> paths;
        Paths(before, "", paths);
        for (int round = 0; round < 300; ++round) {
            // Starts from an existing path and sometimes adds one or two new steps. This exercises
            // missing members, creation of parents, and steps below scalars.
            std::string path = paths[random() % paths.size()];
            if (random() % 3 == 0) path += "/" + fresh[random() % fresh.size()];
            if (random() % 5 == 0) path += "/" + fresh[random() % fresh.size()];
            TJsonEdit e;
            // Casts 0..2 to TJsonEditOp to pick the operation.
            e.Op = TJsonEditOp(random() % 3);
            e.Path = path;
            // A rename takes a bare name; Set and Remove take a JSON value with templates expanded
            // for MqttId 42.
            e.Value = e.Op == TJsonEditOp::Rename
                          ? fresh[random() % fresh.size()]
                          : ExpandValueTemplate(values[random() % values.size()], controller);
            SCOPED_TRACE(DescribeJsonEdit(e));
            const TJsonEditResult r = ApplyJsonEdit(doc, e);
            Model want = before;
            // The model oracle: Set compares against the parsed value, other operations pass an
            // empty model.
            const bool possible =
                Expect(want, Split(path), 0, e, e.Op == TJsonEditOp::Set ? ParseValue(e.Value) : Model{});
            ++edits;
            // The editor must accept exactly the edits the oracle accepts, and then produce the
            // oracle's tree.
            ASSERT_EQ(r.Ok, possible) << r.Error;
            if (!r.Ok) continue;
            ASSERT_EQ(Parse(r.Text), want) << r.Text;
            // The edit touches one span. Bytes before Offset are untouched, and everything after
            // Offset+NewLength in the result equals everything after Offset+OldLength in the old
            // document.
            EXPECT_EQ(r.Text.substr(0, r.Offset), doc.substr(0, r.Offset));
            EXPECT_EQ(r.Text.substr(r.Offset + r.NewLength), doc.substr(r.Offset + r.OldLength));
            EXPECT_EQ(r.Changed, r.Text != doc);
            changed += r.Changed;
        }
    }
    // More than a third of the edits must change the text, so the property is not met by refusals
    // and no-ops alone.
    EXPECT_GT(changed, edits / 3);  // the random edits did reach the documents
}

}  // namespace
