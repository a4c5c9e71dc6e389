// zoren-sim --mqtt against a real broker: every declared pair but the omitted
// ones arrives under the document's prefix with changing values, the extra
// undeclared topics too, and an accepted write starts over with the new document.
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

#include "SampleDocument.h"
#include "config/ConfigurationDocument.h"
#include "json/TJSONStream.h"
#include "exchange/SimProcess.h"
#include "platform/Cp1251.h"
#include "watch/MosquittoBroker.h"
#include "support/TempDir.h"
#include "watch/MqttSession.h"
#include "watch/PublicationCheck.h"

namespace {

// Builds a target from document text in memory instead of a controller folder. Main and building
// data are reset before reading. The broker's address, passed as the typed address, wins over the
// document's host. The target is returned even if resolving fails, and the EXPECT then reports it.
TWatchTarget SampleTarget(const MosquittoBroker& broker, const std::string& document, int timeoutS) {
    TJSONValue root;
    TJSONStream s(document);
    root.LoadFromStream(s, "");
    MAIN_DATA main;
    BUILDING_DATA building;
    DEVICE_LIST blocks;
    main.Reset();
    building.Reset();
    ReadConfiguration(root, main, building, blocks);
    TWatchTarget t;
    std::string error;
    EXPECT_TRUE(ResolveBroker(main, {}, broker.Address(), t.Broker, error));
    t.Pairs = DeclaredPairs(blocks);
    t.WillTopic = main.willTopic;
    // Takes the prefix from the document's will topic, as a loaded controller would.
    t.Subscription = DefaultSubscription(main.willTopic);
    t.TimeoutS = timeoutS;
    return t;
}

}  // namespace

TEST(SimPublish, DeclaredPairsOmittedOnesAndUndeclaredTopics) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    // Port 0 lets the simulator choose its HTTP port, which sim.Port() then reports. It publishes
    // every 100 ms, leaves out LFT/1/TMP and adds two undeclared topics.
    SimProcess sim({"--port", "0", "--mqtt-broker", broker.Address(), "--mqtt-period", "100", "--mqtt-omit",
                    "LFT/1/TMP", "--mqtt-undeclared", "2"});
    ASSERT_GT(sim.Port(), 0);
    const std::string sample(kSampleDocument);
    // A 3 s check with a 100 ms period gives each pair many rounds to arrive.
    const TWatchTarget target = SampleTarget(broker, sample, 3);
    // The sample's will topic zoren/1024/1/status gives this prefix.
    EXPECT_EQ(target.Subscription, "zoren/1024/1/#");
    TTopicModel model(target.Pairs, target.WillTopic);
    std::string error;
    ASSERT_TRUE(RunVerification(target, model, error)) << Cp1251ToUtf8(error);
    const TPublicationRecord record = PublicationRecordOf(model, target, "");
    // The one omitted pair is the only one missing; every other declared pair arrived.
    EXPECT_EQ(record.Missing, std::vector<std::string>{"LFT/1/TMP"});
    EXPECT_EQ(record.Seen, record.Declared - 1);
    const int cnn = model.Find("zoren/1024/1/MQT/CNN");
    ASSERT_GE(cnn, 0);
    // More than two arrivals on one topic shows it is published repeatedly, not once.
    EXPECT_GT(model.Topic(cnn).Count, 2) << "published again each period";
    const std::vector<TTopicMessage> history = model.History(cnn);
    std::set<std::string> values;
    for (const TTopicMessage& m : history) values.insert(m.Payload);
    EXPECT_GT(values.size(), 1u) << "with changing values";
    // The two undeclared topics are numbered from 1 under UND.
    EXPECT_GE(model.Find("zoren/1024/1/UND/1/VAL"), 0);
    EXPECT_GE(model.Find("zoren/1024/1/UND/2/VAL"), 0);
    EXPECT_EQ(model.Undeclared().size(), 2u);
    // The will topic is recorded but not counted as undeclared, and its last payload is the
    // simulator's online message.
    const int will = model.Find("zoren/1024/1/status");
    ASSERT_GE(will, 0);
    EXPECT_EQ(model.Topic(will).Last.Payload, "online");

    // An accepted write: the new document's pairs, under its own prefix.
    std::string next = sample;
    // 19 is the length of "zoren/1024/1/status", so the whole will topic becomes site/9/status and
    // the prefix becomes site/9/.
    next.replace(next.find("zoren/1024/1/status"), 19, "site/9/status");
    // Renames the first "CNN" code, 5 characters with its quotes, so the new document declares
    // MQT/NEW.
    next.replace(next.find("\"CNN\""), 5, "\"NEW\"");
    httplib::Client client("127.0.0.1", sim.Port());
    // Status 200 means the simulator accepted the write and restarted publishing with the new
    // document.
    const auto put = client.Put("/configuration", next, "application/json");
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200);
    const TWatchTarget after = SampleTarget(broker, next, 3);
    TTopicModel again(after.Pairs, after.WillTopic);
    ASSERT_TRUE(RunVerification(after, again, error)) << Cp1251ToUtf8(error);
    EXPECT_GE(again.Find("site/9/MQT/NEW"), 0);
    // The omission option still applies after the restart.
    EXPECT_EQ(PublicationRecordOf(again, after, "").Missing, std::vector<std::string>{"LFT/1/TMP"});
}

TEST(SimPublish, FleetControllersPublishUnderTheirOwnNumbers) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TempDir dir;
    // Without a will topic each controller's prefix is built from its number.
    std::string document(kSampleDocument);
    // Replaces the will topic with an empty string, so the simulator builds each controller's
    // prefix from its number.
    document.replace(document.find("zoren/1024/1/status"), 19, "");
    TempDir::WriteFile(dir / "doc.json", document);
    // Two controllers share one document file, each publishing every 200 ms.
    SimProcess fleet({"--fleet", "2", "--port", "0", "--document", dir / "doc.json", "--mqtt-broker",
                      broker.Address(), "--mqtt-period", "200"});
    for (const char* prefix : {"zoren/1/#", "zoren/2/#"}) {
        // Same pairs for both controllers; only the subscription changes, so each check sees only
        // its own controller's topics.
        TWatchTarget target = SampleTarget(broker, document, 10);
        target.Subscription = prefix;
        TTopicModel model(target.Pairs, "");
        std::string error;
        ASSERT_TRUE(RunVerification(target, model, error)) << Cp1251ToUtf8(error);
        // Each controller publishes every declared pair, since nothing is omitted in this run.
        EXPECT_EQ(model.SeenCount(), int(target.Pairs.size())) << prefix;
    }
}
