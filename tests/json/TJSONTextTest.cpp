// Names and texts point into the load's arena: what callers do with them
// (copy, compare, assign, reload) must behave as it did with std::string, and
// assigned texts must be released with the tree.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "json/TJSONValue.h"

namespace {

std::unique_ptr<TJSONValue> Load(const std::string& input, std::string_view name = "") {
    auto root = std::make_unique<TJSONValue>();
    TJSONStream stream(input);
    root->LoadFromStream(stream, name);
    return root;
}

}  // namespace

TEST(TJSONText, ReadsLikeAStdString) {
    auto root = Load("{\"key\":\"value\",\"n\":[\"x\"]}");
    const TJSONValue* key = root->ByPath("key");
    // The shapes used by the configuration records and by tests.
    const std::string& bound = key->Name;
    std::string copied = key->Text;
    std::string viaTernary = key ? key->Name : std::string();
    std::map<std::string, int> byName;
    byName[key->Name] = 1;
    EXPECT_EQ(bound, "key");
    EXPECT_EQ(copied, "value");
    EXPECT_EQ(viaTernary, "key");
    EXPECT_EQ(byName.count("key"), 1u);
    EXPECT_EQ(key->Text, std::string("value"));
    EXPECT_EQ(key->Text, std::string_view("value"));
    EXPECT_EQ("pre-" + key->Text, "pre-value");
    EXPECT_EQ(key->Text + "-post", "value-post");
    EXPECT_STREQ(key->Text.c_str(), "value");
    EXPECT_STREQ(root->ByPath("n/0")->Name.c_str(), "0");
    EXPECT_EQ(key->Text.substr(1, 2), "al");
    EXPECT_TRUE(root->Text.empty());
    EXPECT_STREQ(root->Text.c_str(), "");
}

TEST(TJSONText, AssignedTextsAreOwnedAndReleasedWithTheTree) {
    const std::int64_t before = TJSONText::OwnedInArena();
    auto root = Load("{\"a\":{\"b\":\"x\"},\"c\":[1,2]}", "root");
    TJSONValue* a = root->ByPath("a");
    TJSONValue* b = root->ByPath("a/b");
    b->Text = std::string(100, 'y');
    b->Text = b->Text.substr(0, 3);  // from itself
    a->Name = "renamed";
    root->ByPath("c")->AddValue(std::make_unique<TJSONValue>());
    EXPECT_EQ(root->ByPath("renamed/b")->Text, "yyy");
    EXPECT_EQ(root->ByPath("c")->Count(), 3);
    EXPECT_EQ(TJSONText::OwnedInArena(), before + 2);

    // A copy outlives the tree.
    TJSONText kept = b->Text;
    root.reset();
    EXPECT_EQ(kept, "yyy");
    EXPECT_EQ(TJSONText::OwnedInArena(), before);

    // Loading again over a tree whose nodes own texts, with a name taken from that tree.
    root = Load("[\"old\"]");
    root->GetByIndex(0)->Text = "assigned";
    TJSONStream stream(std::string_view("{\"k\":true}"));
    root->LoadFromStream(stream, root->GetByIndex(0)->Text);
    EXPECT_EQ(root->Name, "assigned");
    EXPECT_TRUE(root->ByPath("k")->AsBoolean());
    EXPECT_EQ(TJSONText::OwnedInArena(), before);
}

TEST(TJSONText, FailedLoadOfAStringKeepsNoPartialText) {
    // A failed load used to leave the bytes read so far in the root's Text.
    const char* inputs[] = {"\"abc", "\"abc\\", "\"abc\\q\"", "\"ab\\u0041\""};
    for (const char* input : inputs) {
        TJSONValue root;
        root.Text = "before";
        TJSONStream stream{std::string_view(input)};
        EXPECT_THROW(root.LoadFromStream(stream, "r"), EJSONException) << input;
        EXPECT_EQ(root.Text, "") << input;
        EXPECT_EQ(root.ValueType, TJSONValueType::jtString) << input;
    }
}
