// The reader: kinds, children, every fault message with its exact byte offset,
// the limits, a pass/fail corpus and the three well-known benchmark documents.
#include "json/TJSONValue.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/Cp1251.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The root is made up front and kept even when loading throws, so tests can count the children it
// holds after a fault.
struct ParseResult {
    bool ok = false;
    std::string message;
    std::unique_ptr<TJSONValue> root = std::make_unique<TJSONValue>();
};

// Only EJSONException is caught. Any other exception leaves Parse and fails the calling test.
ParseResult Parse(const std::string& input) {
    ParseResult r;
    TJSONStream stream(input);
    try {
        r.root->LoadFromStream(stream, "root");
        r.ok = true;
    } catch (const EJSONException& e) {
        r.message = e.what();
    }
    return r;
}

struct Case {
    const char* input;
    const char* message;  // empty: loads
    // Checked for both outcomes, so a fault row states how many children were already attached
    // when the reader stopped.
    TJSONValueType kind;  // checked when it loads
    int children;         // checked in both cases: children kept after a fault
};

// One-letter aliases keep each row of the table on one line.
constexpr auto S = TJSONValueType::jtString;
constexpr auto N = TJSONValueType::jtNumber;
constexpr auto O = TJSONValueType::jtObject;
constexpr auto A = TJSONValueType::jtArray;
constexpr auto B = TJSONValueType::jtBoolean;
constexpr auto Z = TJSONValueType::jtNull;

// Offsets count bytes from the start of the input. For "[1,[2,3],x]" the x sits at offset 9, and
// the root keeps the two elements read before it. Some rows load despite trailing bytes ("[1]]]",
// "{\"a\":1} xyz"), duplicate names ("{\"a\":1,\"a\":2}" keeps both children), or blanks inside a
// literal ("t r u e"). A bare top-level number ("42") fails at end of input even after trailing
// blanks.
const Case kCases[] = {
    {"", "unexpected end of file at pos 0", Z, 0},
    {"   ", "unexpected end of file at pos 3", Z, 0},
    {"{}", "", O, 0},
    {"[]", "", A, 0},
    {" \t\r\n\b\f{ \"a\" : 1 , \"b\" : \"x y\" \n}", "", O, 2},
    {"[ 1 , 2 ]", "", A, 2},
    {"\"x\"", "", S, 0},
    {"{\"a\":1,}", "bad string format pos 7", O, 1},
    {"[1,]", "unknown value at pos 3", A, 1},
    {"{\"a\" 1}", "colon expected at pos 5", O, 0},
    {"{1:2}", "bad string format pos 1", O, 0},
    {"[1 2]", "", A, 1},
    {"[-]", "unknown number at pos 0", A, 0},
    {"[\"\\u0041\"]", "sorry, hex digits unsupported at pos 3", A, 0},
    {"[\"\\x\"]", "unknown symbol at pos 3", A, 0},
    {"[\"a\\/b\\\"\\\\\\b\\f\\n\\r\\t\"]", "", A, 1},
    {"{\"a\":1,\"a\":2}", "", O, 2},
    {"True", "unknown value at pos 0", Z, 0},
    {"tRUE", "bad value at pos 0", Z, 0},
    {"[fAlse]", "bad value at pos 1", A, 0},
    {"[nul]", "bad value at pos 1", A, 0},
    {"t r u e", "", B, 0},
    {"n u l l", "", Z, 0},
    {"f\ta\nl s e", "", B, 0},
    {"tru", "unexpected end of file at pos 3", Z, 0},
    {"{\"a\":1} xyz", "", O, 1},
    {"[1]]]", "", A, 1},
    {"42", "unexpected end of file at pos 2", Z, 0},
    {"42  \n", "unexpected end of file at pos 5", Z, 0},
    {"\xEF\xBB\xBF{}", "unknown value at pos 0", Z, 0},
    {"/* c */ {}", "unknown value at pos 0", Z, 0},
    {"{/* c */}", "bad string format pos 1", O, 0},
    {"[1 /* c */]", "expected \",\" or \"]\" at pos 3", A, 1},
    {"{\"a\":1 // c\n}", "expected \",\" or \"}\" at pos 7", O, 1},
    {"[\"abc", "unexpected end of file at pos 5", A, 0},
    {"[\"abc\\", "unexpected end of file at pos 6", A, 0},
    {"{\"a\":1", "unexpected end of file at pos 6", O, 0},
    {"{\"a\"", "unexpected end of file at pos 4", O, 0},
    {"[1,\x0b" "2]", "unknown value at pos 3", A, 1},  // vertical tab is no blank
    {"[+1]", "unknown value at pos 1", A, 0},
    {"[.5]", "unknown value at pos 1", A, 0},
    {"['a']", "unknown value at pos 1", A, 0},
    {"[NaN]", "unknown value at pos 1", A, 0},
    {"[1.]", "", A, 1},
    {"[-.5]", "", A, 1},
    {"[-.]", "", A, 1},
    {"[0012]", "", A, 1},
    {"[1e]", "unknown number at pos 0", A, 0},
    {"[1e+]", "unknown number at pos 0", A, 0},
    {"[1.2.3]", "unknown number at pos 2", A, 0},
    {"[1-2]", "unknown number at pos 2", A, 0},
    {"[--1]", "unknown number at pos 2", A, 0},
    {"[1e5e]", "unknown number at pos 1", A, 0},
    {"[1e400]", "unknown number at pos 5", A, 0},
    {"[-1e400]", "unknown number at pos 6", A, 0},
    {"[1e-400]", "", A, 1},
    {"[1,[2,3],x]", "unknown value at pos 9", A, 2},
    {"{\"a\":1,\"b\":[1,2,x]}", "unknown value at pos 16", O, 1},
};

}  // namespace

// An empty message means the row must load. The kind is checked only then, while the child count
// is checked for every row.
TEST(TJSONValueParse, CasesGiveKindChildrenOrMessageWithPosition) {
    for (const Case& c : kCases) {
        const ParseResult r = Parse(c.input);
        if (*c.message == 0) {
            EXPECT_TRUE(r.ok) << "input: " << c.input << " message: " << r.message;
            EXPECT_EQ(r.root->ValueType, c.kind) << "input: " << c.input;
        } else {
            EXPECT_FALSE(r.ok) << "input: " << c.input;
            EXPECT_EQ(r.message, c.message) << "input: " << c.input;
        }
        EXPECT_EQ(r.root->Count(), c.children) << "input: " << c.input;
    }
}

TEST(TJSONValueParse, ValuesNamesAndStreamPosition) {
    // "1 2" inside the array reads as one number, 12, so a blank does not end a number there. The
    // repeated name "a" becomes a second child, and " tail" after the closing brace is never read.
    ParseResult r = Parse(" \t{ \"a\" : [ 1 2 , \"x y\" , true , false , null, -.5, 1.5e3 ] , \"a\" : {\"\":\"q\"} } tail");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.root->Name, "root");
    ASSERT_EQ(r.root->Count(), 2);
    const TJSONValue* a = r.root->GetByIndex(0);
    EXPECT_EQ(a->Name, "a");
    ASSERT_EQ(a->Count(), 7);
    // Array elements are named by their index written in decimal.
    const char* names[] = {"0", "1", "2", "3", "4", "5", "6"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a->GetByIndex(i)->Name, names[i]);
    EXPECT_EQ(a->GetByIndex(0)->Number, 12.0);
    EXPECT_EQ(a->GetByIndex(1)->Text, "x y");
    // true loads with Number 1 and false with Number 0, as the next checks show.
    EXPECT_EQ(a->GetByIndex(2)->Number, 1.0);
    EXPECT_EQ(a->GetByIndex(3)->ValueType, TJSONValueType::jtBoolean);
    EXPECT_EQ(a->GetByIndex(3)->Number, 0.0);
    EXPECT_EQ(a->GetByIndex(4)->ValueType, TJSONValueType::jtNull);
    EXPECT_EQ(a->GetByIndex(5)->Number, -0.5);
    EXPECT_EQ(a->GetByIndex(6)->Number, 1500.0);
    // An empty key is a valid name and is kept as "".
    EXPECT_EQ(r.root->GetByIndex(1)->GetByIndex(0)->Name, "");
    EXPECT_EQ(r.root->GetByIndex(1)->GetByIndex(0)->Text, "q");

    // Every simple escape is followed by raw bytes outside printable ASCII, which must come
    // through unchanged. "rest" after the closing quote must stay unread.
    const std::string escapes = "\"a\\/b\\\"\\\\\\b\\f\\n\\r\\t\xC0\xFF\x01\"";
    const std::string input = escapes + "rest";
    TJSONStream s(input);
    TJSONValue v;
    v.LoadFromStream(s, "");
    EXPECT_EQ(v.Text, std::string("a/b\"\\\b\f\n\r\t\xC0\xFF\x01"));
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(escapes.size()));  // right behind the closing quote

    const std::string numbers = "[12 ,3]";
    TJSONStream n(numbers);
    // Loading starts at the stream's current position, here just past '['. The blank after "12" is
    // consumed, and the stream stops at the ',' at offset 4.
    n.SetPosition(1);
    v.LoadFromStream(n, "n");
    EXPECT_EQ(v.Number, 12.0);
    EXPECT_EQ(n.Position(), 4);  // at the byte that ended the number
}

// Both element strings and object names hold up to 1024 bytes. One more byte fails with the
// position the comment below works out.
TEST(TJSONValueParse, StringOf1024BytesLoadsAnd1025Fails) {
    const std::string k1024(1024, 'a');
    EXPECT_TRUE(Parse("[\"" + k1024 + "\"]").ok);
    EXPECT_TRUE(Parse("{\"" + k1024 + "\":1}").ok);
    // Opening quote at 1, the 1025th byte at 1026: position 1027 minus 1024.
    EXPECT_EQ(Parse("[\"" + k1024 + "a\"]").message, "string too long at pos 3");
    EXPECT_EQ(Parse("{\"" + k1024 + "a\":1}").message, "string too long at pos 3");
    // The escape's byte counts too: it is the 1025th, read up to offset 1028.
    EXPECT_EQ(Parse("\"" + std::string(1023, 'a') + "\\n\\n\"").message, "string too long at pos 4");
    // 1022 letters plus two escapes make exactly 1024 decoded bytes, so this one loads; the string
    // above has 1023 plus two, one too many.
    EXPECT_EQ(Parse("[\"" + std::string(1022, 'a') + "\\n\\n\"]").root->Count(), 1);
}

TEST(TJSONValueParse, NestingIsLimited) {
    // Exactly MaxDepth nested arrays load. One more fails, and the position reported is the offset
    // of the extra '['.
    const int limit = TJSONValue::MaxDepth;
    EXPECT_TRUE(Parse(std::string(limit, '[') + std::string(limit, ']')).ok);
    EXPECT_EQ(Parse(std::string(limit + 1, '[') + std::string(limit + 1, ']')).message,
              "nesting too deep at pos " + std::to_string(limit));
    // The literal 512 matches only while MaxDepth is 512. The limit trips long before the 100000
    // brackets end, so deep input fails early.
    EXPECT_EQ(Parse(std::string(100000, '[')).message, "nesting too deep at pos 512");
    std::string objects;
    // Each level here is 5 bytes, `{"a":`, so the level past 512 opens at offset 512 * 5 = 2560.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_EQ(Parse(objects).message, "nesting too deep at pos " + std::to_string(512 * 5));
}

// LoadFromFile clears the old name and reports parse faults in the same form as a stream load. A
// missing file raises EJSONFileError, not EJSONException.
TEST(TJSONValueParse, LoadFromFileReadsTheWholeFileWithAnEmptyName) {
    TempDir dir;
    const std::string path = dir / "a.json";
    TempDir::WriteFile(path, "{\"a\":[1,2]}");
    TJSONValue v;
    v.Name = "old";
    v.LoadFromFile(path);
    EXPECT_EQ(v.Name, "");
    EXPECT_EQ(v.ByPath("a/1")->Number, 2.0);

    TempDir::WriteFile(path, "{\"a\":");
    try {
        v.LoadFromFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const EJSONException& e) {
        EXPECT_STREQ(e.what(), "unexpected end of file at pos 5");
    }
    try {
        v.LoadFromFile(dir / "missing.json");
        ADD_FAILURE() << "no exception";
    } catch (const EJSONFileError& e) {
        // what() holds 1251-encoded bytes, so it is converted to UTF-8 before the comparison.
        EXPECT_EQ(Cp1251ToUtf8(e.what()), "Нет такого файла или папки (No such file or directory)");
    }
}

// Children added by hand go after the loaded ones. A loaded inner node can take more children, and
// loading it again in place replaces its content and name.
TEST(TJSONValueParse, AddValueAndReloadMixWithLoadedChildren) {
    ParseResult r = Parse("[1,[2,3]]");
    auto extra = std::make_unique<TJSONValue>();
    extra->Name = "x";
    r.root->AddValue(std::move(extra));
    ASSERT_EQ(r.root->Count(), 3);
    EXPECT_EQ(r.root->GetByIndex(0)->Number, 1.0);
    EXPECT_EQ(r.root->GetByIndex(2)->Name, "x");
    // 2 loaded elements plus 10 added ones give the 12 checked below.
    for (int i = 0; i < 10; ++i) r.root->GetByIndex(1)->AddValue(std::make_unique<TJSONValue>());
    EXPECT_EQ(r.root->ByPath("1")->Count(), 12);
    // An inner node loaded again owns what it reads.
    const std::string again = "{\"k\":[true]}";
    TJSONStream s(again);
    r.root->GetByIndex(1)->LoadFromStream(s, "inner");
    ASSERT_TRUE(r.root->GetByIndex(1)->PathExist("k/0"));
    EXPECT_TRUE(r.root->GetByIndex(1)->ByPath("k/0")->AsBoolean());
    EXPECT_EQ(r.root->GetByIndex(1)->Name, "inner");
}

// Clear drops children, name and kind (back to jtNull), but Number keeps the 5 set before, and the
// node accepts new children afterwards.
TEST(TJSONValueParse, ClearEmptiesTheNodeButKeepsTheNumber) {
    ParseResult r = Parse("[1,{\"a\":2}]");
    r.root->Number = 5;
    r.root->Clear();
    EXPECT_EQ(r.root->Count(), 0);
    EXPECT_EQ(r.root->Name, "");
    EXPECT_EQ(r.root->ValueType, TJSONValueType::jtNull);
    EXPECT_EQ(r.root->Number, 5.0);
    r.root->AddValue(std::make_unique<TJSONValue>());
    EXPECT_EQ(r.root->Count(), 1);
}

// Every file under pass must load and every file under fail must throw EJSONException. A file
// error would escape the catch and fail the test instead.
TEST(TJSONValueParse, CorpusPassesAndFails) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(ZOREN_TEST_DATA) / "json";
    int seen = 0;
    for (const char* folder : {"pass", "fail"}) {
        const bool mustPass = std::string(folder) == "pass";
        for (const auto& entry : fs::directory_iterator(base / folder)) {
            ++seen;
            TJSONValue v;
            bool ok = true;
            std::string message;
            try {
                v.LoadFromFile(entry.path().string());
            } catch (const EJSONException& e) {
                ok = false;
                message = e.what();
            }
            EXPECT_EQ(ok, mustPass) << entry.path() << ": " << message;
        }
    }
    // Without this floor, an empty or misplaced data folder would let the loop pass without
    // checking anything.
    EXPECT_GT(seen, 10);
}

TEST(TJSONValueParse, BenchmarkDocumentsLoad) {
    // The shared benchmark documents stand beside the repository (or where ZOREN_BENCH_DATA says).
    const char* env = std::getenv("ZOREN_BENCH_DATA");
    // An unset or empty variable falls back to the path relative to the test data folder.
    const std::string folder = env && *env ? std::string(env) + "/" : std::string(ZOREN_TEST_DATA) + "/../../../shared/bench-data/";
    struct Doc {
        const char* file;
        const char* path;
        int count;
    };
    const Doc docs[] = {
        {"canada.json", "features/0/geometry/coordinates", 480},
        {"citm_catalog.json", "areaNames", 17},
        {"twitter.json", "statuses", 100},
    };
    int loaded = 0;
    for (const Doc& d : docs) {
        const std::string path = folder + d.file;
        // A missing document is skipped, and the test is marked skipped only when none of the
        // three is present.
        if (!std::filesystem::exists(path)) continue;
        TJSONValue v;
        ASSERT_NO_THROW(v.LoadFromFile(path)) << d.file;
        ASSERT_TRUE(v.PathExist(d.path)) << d.file;
        EXPECT_EQ(v.ByPath(d.path)->Count(), d.count) << d.file;
        ++loaded;
    }
    if (loaded == 0) GTEST_SKIP() << "benchmark documents not present in " << folder;
}

TEST(TJSONValueParse, NumbersConvertExactly) {
    // The direct path (number ended by a bracket) and the collecting path (ended
    // by a blank) must both give the correctly rounded value.
    const char* texts[] = {"0", "-0", "7", "0.1", "-65.613616999999977", "1e22", "1e23", "9007199254740993",
                           "12345678901234567890123", "0.000000000000000000000000000001", "4.9e-324",
                           "1.7976931348623157e308", "2.2250738585072014E-308", "123.456e-2", "00012.5000",
                           "18446744073709551615", "0.30000000000000004", "1E+2", "5e-1", "9007199254740995", "18014398509481987",
                           "4.503599627370497e15", "2.0000000000000002", "0.1000000000000000055511151231257827",
                           "1.0000000000000001110", "123456789012345678e-19", "9999999999999999999e19"};
    for (const char* t : texts) {
        double expected = 0;
        // from_chars supplies the correctly rounded reference. Each text is loaded twice: once
        // ended by ']' and once ended by a blank.
        std::from_chars(t, t + std::strlen(t), expected);
        for (const std::string& doc : {std::string("[") + t + "]", std::string("[") + t + " ]"}) {
            const ParseResult r = Parse(doc);
            ASSERT_TRUE(r.ok) << doc << ": " << r.message;
            EXPECT_EQ(r.root->GetByIndex(0)->Number, expected) << doc;
            // == treats -0 and 0 as equal, so the sign bit is compared separately, as "-0" needs.
            EXPECT_EQ(std::signbit(r.root->GetByIndex(0)->Number), std::signbit(expected)) << doc;
        }
    }
}

TEST(TJSONValueParse, ManyLongNumbersMatchTheLibraryConversion) {
    // Numbers of up to 19 significant digits take the reader's own exact path.
    std::uint64_t state = 12345;
    // A 64-bit linear congruential generator with a fixed start keeps the 20000 texts the same on
    // every run.
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    std::string doc = "[";
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        // Values below 10^19 give at most 19 digits.
        std::string digits = std::to_string(next() % 10000000000000000000ULL);
        const std::size_t point = next() % (digits.size() + 1);
        // A leading "0" or a trailing "5" fills an empty side of the point, so each text has
        // digits on both sides. Any exponent lies in -20..19.
        std::string t = (next() & 1 ? "-" : "") + (point == 0 ? "0" : digits.substr(0, point)) + "." +
                        (point == digits.size() ? "5" : digits.substr(point));
        if (next() % 4 == 0) t += "e" + std::to_string(int(next() % 40) - 20);
        texts.push_back(t);
        doc += t + (i + 1 < 20000 ? "," : "]");
    }
    const ParseResult r = Parse(doc);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.root->Count(), 20000);
    for (int i = 0; i < 20000; ++i) {
        double expected = 0;
        const std::string& t = texts[std::size_t(i)];
        std::from_chars(t.data(), t.data() + t.size(), expected);
        ASSERT_EQ(r.root->GetByIndex(i)->Number, expected) << t;
    }
}

TEST(TJSONValueParse, RandomNumberTextsMatchStrtodBitForBit) {
    // Every conversion path (small integers, exact products, the 128-bit product,
    // the extended quotient, the library's conversion) must give the same bits as
    // a correctly rounding strtod, whether the number ends at a comma or a blank.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    // A xorshift generator with a fixed nonzero seed keeps the texts reproducible.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    auto digits = [&next](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + next() % 10));
        return s;
    };
    std::vector<std::string> texts;
    char buf[80];
    for (int i = 0; i < 120000; ++i) {
        std::string t = next() % 3 == 0 ? "-" : "";
        switch (i % 6) {
            case 0:  // integers of 1 to 22 digits
                t += digits(1 + int(next() % 22));
                break;
            case 1: {  // a point anywhere in up to 25 digits, an exponent across the double range
                const std::string m = digits(1 + int(next() % 25));
                const std::size_t point = next() % (m.size() + 1);
                t += (point == 0 ? "0" : m.substr(0, point)) + "." + m.substr(point);
                if (next() % 2) t += (next() % 2 ? "e" : "E") + std::to_string(int(next() % 660) - 340);
                break;
            }
            case 2: {  // random doubles at 15, 16 and 17 significant digits
                double d;
                // Clearing the top bit keeps d non-negative; the sign comes only from the prefix
                // in t.
                const std::uint64_t bits = next() & 0x7FFFFFFFFFFFFFFFULL;
                std::memcpy(&d, &bits, sizeof d);
                if (!std::isfinite(d)) d = 1.5;
                std::snprintf(buf, sizeof buf, "%.*e", 14 + int(next() % 3), d);
                t += buf;
                break;
            }
            case 3:
            case 4: {  // near the midpoint of two neighbouring doubles: the ambiguous cases
                double d;
                // d is positive, so nextafter toward 2*d gives its upper neighbour. The long
                // double mean of the two lies between them, near the rounding boundary.
                const std::uint64_t bits = (next() % 0x7FE0000000000000ULL) + 1;
                std::memcpy(&d, &bits, sizeof d);
                const long double mid =
                    (static_cast<long double>(d) + static_cast<long double>(std::nextafter(d, 2 * d))) / 2;
                // Case 3 prints 19 significant digits; case 4 prints 17 to 28.
                std::snprintf(buf, sizeof buf, "%.*Le", i % 6 == 3 ? 18 : 16 + int(next() % 12), mid);
                t += buf;
                break;
            }
            default: {  // short decimals with small exponents, as configuration files hold
                t += digits(1 + int(next() % 8)) + "." + digits(int(next() % 10));
                if (next() % 3 == 0) t += "e" + std::to_string(int(next() % 50) - 25);
                break;
            }
        }
        const double expected = std::strtod(t.c_str(), nullptr);
        // Texts that overflow to infinity are dropped, since the reader refuses them.
        if (std::isinf(expected)) continue;  // refused by the reader, covered by the case table
        texts.push_back(t);
    }
    std::string doc = "[";
    // Separators alternate between " ," and ",", so half the numbers end at a blank and half at a
    // comma. The final separator's last byte becomes ']'.
    for (std::size_t i = 0; i < texts.size(); ++i) doc += texts[i] + (i % 2 ? " ," : ",");
    doc.back() = ']';
    const ParseResult r = Parse(doc);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.root->Count(), static_cast<int>(texts.size()));
    int mismatches = 0;
    // The loop stops after ten mismatches so one bad path cannot flood the output.
    for (std::size_t i = 0; i < texts.size() && mismatches < 10; ++i) {
        double expected = std::strtod(texts[i].c_str(), nullptr);
        if (expected == 0) expected = std::signbit(expected) ? -0.0 : 0.0;
        const double got = r.root->GetByIndex(static_cast<int>(i))->Number;
        // Comparing bit patterns, unlike ==, also catches a wrong zero sign.
        std::uint64_t a, b;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &got, sizeof b);
        if (a != b) {
            ++mismatches;
            ADD_FAILURE() << texts[i] << ": strtod " << expected << ", reader " << got;
        }
    }
}

// 66000 elements run past index 65535, so both kinds of names are read. The tree from the first
// load is freed before the second, so the shared names must still read right after their first
// user is gone. FindByName must return the same node as GetByIndex.
TEST(TJSONValueParse, ElementNamesAreTheirIndexesInEveryRange) {
    // Names up to 65535 are shared between trees, later ones made per load: both must read alike.
    std::string doc = "[0";
    for (int i = 1; i < 66000; ++i) doc += ",0";
    doc += "]";
    for (int load = 0; load < 2; ++load) {
        const ParseResult r = Parse(doc);
        ASSERT_TRUE(r.ok) << r.message;
        for (int i : {0, 9, 10, 1023, 1024, 9999, 65535, 65536, 65537, 65999}) {
            EXPECT_EQ(r.root->GetByIndex(i)->Name, std::to_string(i));
            EXPECT_EQ(r.root->FindByName(std::to_string(i)), r.root->GetByIndex(i));
        }
    }
}
