// The watch's core: which topics answer which declared pairs, the checklist's
// states over time, the bounded per-topic history, the payload as text, and
// the per-controller settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/ConfigurationDocument.h"
#include "platform/Cp1251.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"
#include "watch/PayloadText.h"
#include "watch/TopicModel.h"
#include "watch/WatchChecklist.h"
#include "watch/WatchSettings.h"

namespace {

// A controller and a lift block whose object name holds a '/'.
constexpr const char* kDocument = R"({
  "mqtt": {"host": "10.0.0.5", "port": 1884, "username": "u", "password": "p",
           "willTopic": "zoren/7/status", "willMessage": "offline"},
  "buildings": [{"devices": [
    {"type": "SYS", "topics": {"MQT": {"CNN": {"r": 1}, "BTR": {"r": 4}}}},
    {"type": "RUML", "addr": 7, "topics": {"LFT/2": {"MOD": {"r": 11}, "XYZ": {"r": 99}}}}
  ]}]
})";

// Parses the text and fills the main, building and block data. main and building are reset first,
// so parts the text omits start from their defaults.
struct Document {
    TJSONValue root;
    MAIN_DATA main;
    BUILDING_DATA building;
    DEVICE_LIST blocks;
    explicit Document(const std::string& text) {
        TJSONStream s(text);
        root.LoadFromStream(s, "");
        main.Reset();
        building.Reset();
        ReadConfiguration(root, main, building, blocks);
    }
};

}  // namespace

TEST(WatchChecklist, DeclaredPairsCarryBlockObjectCodeAndMeaning) {
    Document doc(kDocument);
    const std::vector<TDeclaredPair> pairs = DeclaredPairs(doc.blocks);
    // Four pairs, because XYZ counts even though its r value is in no catalogue.
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].Tail(), "MQT/CNN");
    EXPECT_EQ(Cp1251ToUtf8(pairs[0].BlockName), "ЗОРЕН-RF");
    // The catalogue line keeps its Latin C.
    EXPECT_EQ(Cp1251ToUtf8(pairs[0].Meaning), "1 - Cпособ подключения к серверу MQTT");
    EXPECT_EQ(pairs[2].Tail(), "LFT/2/MOD");
    // Block is the device's index in the list: RUML is the second device.
    EXPECT_EQ(pairs[2].Block, 1);
    EXPECT_EQ(Cp1251ToUtf8(pairs[2].BlockName), "РУМЛ 7");
    EXPECT_EQ(Cp1251ToUtf8(pairs[2].Meaning), "11 - MOD лифт 2");
    EXPECT_EQ(pairs[3].Meaning, "") << "r 99 is in no catalogue";
}

// A pair matches only when its tail equals the topic's last whole levels. Levels before it may be
// anything or nothing.
TEST(WatchChecklist, TopicMatchesByItsLastLevels) {
    Document doc(kDocument);
    const TTopicMatcher matcher(DeclaredPairs(doc.blocks));
    struct Case {
        const char* topic;
        std::vector<int> pairs;
    } cases[] = {
        {"zoren/7/LFT/2/MOD", {2}},
        {"a/b/c/d/MQT/CNN", {0}},
        {"LFT/2/MOD", {2}},        // nothing before the object
        {"zoren/7/2/MOD", {}},     // only part of the object's name
        {"zoren/7/XLFT/2/MOD", {}},  // a level that merely ends in the name
        {"zoren/7/LFT/2/MODE", {}},
        {"zoren/7/LFT/2/MOD/x", {}},
        {"zoren/7/MQT", {}},
        {"zoren/7/status", {}},
        {"", {}},
    };
    // Match returns pair indices in declaration order, or an empty list.
    for (const Case& c : cases) EXPECT_EQ(matcher.Match(c.topic), c.pairs) << "topic: " << c.topic;
}

TEST(WatchChecklist, SameTailDeclaredTwiceMatchesBoth) {
    Document doc(R"({"buildings":[{"devices":[
        {"type":"VELT","addr":1,"topics":{"FAL/1":{"STT":{"r":1}}}},
        {"type":"VELT","addr":2,"topics":{"FAL/1":{"STT":{"r":1}}}}]}]})");
    const TTopicMatcher matcher(DeclaredPairs(doc.blocks));
    // Two blocks declare the same tail, so one topic answers both pairs.
    EXPECT_EQ(matcher.Match("x/FAL/1/STT"), (std::vector<int>{0, 1}));
}

// The default drops the will topic's last level and adds #. A one-level topic, an empty one or one
// whose prefix is empty, such as /status, gives plain #.
TEST(WatchChecklist, DefaultSubscriptionAndFilters) {
    struct {
        const char* will;
        const char* subscription;
    } defaults[] = {
        {"zoren/1024/1/status", "zoren/1024/1/#"},
        {"zoren/status", "zoren/#"},
        {"status", "#"},
        {"", "#"},
        {"/status", "#"},
    };
    for (const auto& c : defaults) EXPECT_EQ(DefaultSubscription(c.will), c.subscription) << "will: " << c.will;

    struct {
        const char* filter;
        const char* topic;
        bool match;
    } filters[] = {
        {"#", "a/b", true},       {"a/#", "a", true},         {"a/#", "a/b/c", true},
        {"a/#", "ab/c", false},   {"a/+/c", "a/b/c", true},   {"a/+/c", "a/b/d", false},
        {"a/+", "a/b/c", false},  {"a/b", "a/b", true},       {"#", "$SYS/x", false},
        {"+/x", "$SYS/x", false}, {"$SYS/#", "$SYS/x", true},
    };
    for (const auto& c : filters)
        EXPECT_EQ(TopicMatchesFilter(c.filter, c.topic), c.match) << c.filter << " vs " << c.topic;
}

TEST(TopicModel, ChecklistWaitsSeesAndMissesOnTime) {
    Document doc(kDocument);
    TTopicModel model(DeclaredPairs(doc.blocks), doc.main.willTopic);
    // Times are in ms: starting at 1000 with a 60000 ms timeout makes a pair missing from 61000
    // on.
    model.StartChecklist(1000, 60000);
    // Arguments are topic, payload, retained, QoS and arrival time.
    model.Add("zoren/7/MQT/CNN", "1", true, 1, 2000);
    model.Add("zoren/7/status", "offline", true, 1, 2000);
    // The tail OLD/CNN matches no declared pair, so the topic is undeclared.
    model.Add("zoren/7/OLD/CNN", "5", true, 0, 2100);
    EXPECT_EQ(model.PairState(0, 30000), TPairState::Seen);
    EXPECT_EQ(model.PairState(1, 30000), TPairState::Waiting);
    EXPECT_EQ(model.PairState(1, 61000), TPairState::Missing);
    EXPECT_EQ(model.Topic(model.PairTopic(0)).Last.Payload, "1");
    EXPECT_EQ(model.SeenCount(), 1);
    // The will topic is neither declared nor listed as undeclared.
    const std::vector<int> undeclared = model.Undeclared();
    ASSERT_EQ(undeclared.size(), 1u);
    EXPECT_EQ(model.Topic(undeclared[0]).Topic, "zoren/7/OLD/CNN");
    EXPECT_TRUE(model.Topic(undeclared[0]).Last.Retained);
    // A restart of the clock keeps what was seen.
    model.StartChecklist(100000, 1000);
    EXPECT_EQ(model.PairState(0, 200000), TPairState::Seen);
    EXPECT_EQ(model.PairState(1, 100500), TPairState::Waiting);
}

TEST(TopicModel, HistoryIsBoundedAndOrdered) {
    TTopicModel model({}, "");
    const std::string big(TTopicModel::PayloadLimit + 10, 'x');
    model.Add("t", big, false, 0, 0);
    // 2501 messages in all: the oversized one first, then 1 to 2500.
    for (int i = 1; i <= 2500; ++i) model.Add("t", std::to_string(i), false, 0, i);
    const int t = model.Find("t");
    EXPECT_EQ(model.Topic(t).Count, 2501);
    const std::vector<TTopicMessage> history = model.History(t);
    ASSERT_EQ(history.size(), TTopicModel::HistoryLimit);
    // History keeps only the newest HistoryLimit messages, oldest first. Since 1501 to 2500 is
    // kept, the limit is 1000, while Count still counts all 2501.
    EXPECT_EQ(history.front().Payload, "1501");
    EXPECT_EQ(history.back().Payload, "2500");

    TTopicModel fresh({}, "");
    // Add returns the topic's index; an oversized payload is cut to PayloadLimit bytes.
    EXPECT_EQ(fresh.Topic(fresh.Add("t", big, false, 0, 0)).Last.Payload.size(), TTopicModel::PayloadLimit);
}

TEST(TopicModel, ChangesAreTakenOncePerTopic) {
    Document doc(kDocument);
    TTopicModel model(DeclaredPairs(doc.blocks), "");
    for (int i = 0; i < 100; ++i) {
        model.Add("a", "1", false, 0, i);
        model.Add("b/MQT/BTR", "2", false, 0, i);
    }
    bool checklist = false;
    // Two hundred adds give each changed topic once, in order of first arrival. The flag is set
    // because b/MQT/BTR answers a declared pair.
    EXPECT_EQ(model.TakeChanged(checklist), (std::vector<int>{0, 1}));
    EXPECT_TRUE(checklist);
    // A second take with nothing new returns nothing and clears the flag.
    EXPECT_TRUE(model.TakeChanged(checklist).empty());
    EXPECT_FALSE(checklist);
    model.Add("a", "2", false, 0, 200);
    EXPECT_EQ(model.TakeChanged(checklist), (std::vector<int>{0}));
    EXPECT_FALSE(checklist) << "an undeclared topic leaves the checklist as it was";
}

TEST(TopicModel, CsvQuotesWhatItMust) {
    std::vector<TTopicMessage> history(3);
    history[0].Payload = "23.5";
    history[1].Payload = "a,\"b\"";
    history[1].Retained = true;
    history[1].Qos = 1;
    history[2].Payload = "line\nbreak";
    // Columns are time, retained, QoS and payload, with CRLF row ends. A payload with a comma,
    // quote or newline is quoted, and its quotes are doubled.
    const std::string csv = HistoryCsv(history);
    EXPECT_NE(csv.find(",0,0,23.5\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",1,1,\"a,\"\"b\"\"\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",0,0,\"line\nbreak\"\r\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.rfind("time,retained,qos,payload\r\n", 0), 0u);
}

TEST(PayloadText, Utf8ElseCp1251AndJsonLaidOut) {
    struct {
        std::string payload;
        std::string shown;
    } cases[] = {
        {"Дверь открыта", "Дверь открыта"},
        {std::string("Дверь открыта"_w), "Дверь открыта"},
        {R"({"v":1,"a":[true,null,"x"],"e":{}})",
         "{\n  \"v\": 1,\n  \"a\": [\n    true,\n    null,\n    \"x\"\n  ],\n  \"e\": {}\n}"},
        {"{\"v\":1,}", "{\"v\":1,}"},    // not JSON: shown as it came
        {"[1 2]", "[1 2]"},
        {"{\"s\":\"\\u041f\"}", "{\n  \"s\": \"\\u041f\"\n}"},
        {"42", "42"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PayloadDisplayText(c.payload), c.shown) << "payload: " << c.payload;

    // Nesting beyond any real document is refused rather than overflowing the stack.
    std::string out;
    // 100000 nested brackets must fail instead of recursing that deep.
    EXPECT_FALSE(PrettyJson(std::string(100000, '['), out));
}

// Surrounding whitespace and exponents are accepted. Empty text, trailing letters, nan, inf, hex,
// a decimal comma and true are refused.
TEST(PayloadText, Numbers) {
    struct {
        const char* payload;
        bool number;
        double value;
    } cases[] = {
        {"23.5", true, 23.5}, {" -1 ", true, -1}, {"1e3", true, 1000}, {"0\n", true, 0},
        {"", false, 0},       {"12a", false, 0},  {"nan", false, 0},   {"inf", false, 0},
        {"0x10", false, 0},   {"1,5", false, 0},  {"true", false, 0},
    };
    for (const auto& c : cases) {
        // -777 is the starting value, so a wrong result cannot pass by chance.
        double v = -777;
        EXPECT_EQ(PayloadNumber(c.payload, v), c.number) << "payload: " << c.payload;
        if (c.number) EXPECT_DOUBLE_EQ(v, c.value) << "payload: " << c.payload;
    }
}

TEST(WatchSettings, KeptPerControllerAndTypedAddressWins) {
    TempDir dir;
    const std::string file = dir / "ZorEN_MQTT.ini";
    {
        TFastIniFile ini(file);
        // A value in another section, checked after the save to show that writing the watch
        // settings keeps it.
        ini.WriteString("Objects", "Count", "2");
        TWatchSettings s;
        s.Broker = "192.168.1.10:1884";
        s.Subscription = "zoren/#";
        s.Tls = true;
        s.CaFile = "/tmp/ca.pem";
        s.TimeoutS = 15;
        WriteWatchSettings(ini, "Контроллер 1"_w, s);
        ASSERT_TRUE(ini.Save());
    }
    TFastIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Objects", "Count", ""), "2") << "other sections are left alone";
    const TWatchSettings s = ReadWatchSettings(ini, "Контроллер 1"_w);
    EXPECT_EQ(s.Broker, "192.168.1.10:1884");
    EXPECT_EQ(s.Subscription, "zoren/#");
    EXPECT_TRUE(s.Tls);
    EXPECT_EQ(s.CaFile, "/tmp/ca.pem");
    EXPECT_EQ(s.TimeoutS, 15);
    // A controller with no saved settings gets the default 60 s timeout.
    EXPECT_EQ(ReadWatchSettings(ini, "Контроллер 2"_w).TimeoutS, 60);

    Document doc(kDocument);
    // The typed address wins over the settings, which win over the document. A missing port takes
    // the document's 1884, and a bracketed IPv6 host keeps its brackets. Port 0, port 70000, an
    // empty host or an empty port are rejected. The username always comes from the document.
    struct {
        const char* settingsBroker;
        const char* typed;
        bool ok;
        const char* address;
    } cases[] = {
        {"", "", true, "10.0.0.5:1884"},
        {"127.0.0.1:1999", "", true, "127.0.0.1:1999"},
        {"127.0.0.1:1999", "localhost:2000", true, "localhost:2000"},
        {"", "broker.local", true, "broker.local:1884"},
        {"", "[::1]:1885", true, "[::1]:1885"},
        {"", "host:0", false, ""},
        {"", "host:70000", false, ""},
        {"", ":1883", false, ""},
        {"", "host:", false, ""},
    };
    for (const auto& c : cases) {
        TWatchSettings ws;
        ws.Broker = c.settingsBroker;
        TBrokerAddress broker;
        std::string error;
        EXPECT_EQ(ResolveBroker(doc.main, ws, c.typed, broker, error), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(broker.Text(), c.address);
            EXPECT_EQ(broker.Username, "u");
        } else {
            EXPECT_EQ(Cp1251ToUtf8(error).rfind("Неверный", 0), 0u) << Cp1251ToUtf8(error);
        }
    }
    TBrokerAddress broker;
    std::string error;
    // An empty document has no mqtt host, so with nothing typed or set there is no address.
    Document empty("{}");
    EXPECT_FALSE(ResolveBroker(empty.main, TWatchSettings{}, "", broker, error));
    EXPECT_EQ(Cp1251ToUtf8(error), "Адрес брокера не задан: в конфигурации нет mqtt/host");
}
