// The MQTT client and the publication check against a real mosquitto broker:
// every pair seen, one missing, undeclared retained topics, refused credentials,
// no broker, TLS, the broker going away and coming back, and a fast stream.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"
#include "watch/MosquittoBroker.h"
#include "watch/MqttLoop.h"
#include "watch/MqttSession.h"
#include "watch/PublicationCheck.h"

namespace {

// Declares three pairs in order: MQT/CNN and MQT/BTR on the SYS block, then LFT/2/MOD on the RUML
// block with addr 7. The will topic zoren/7/status gives the default subscription zoren/7/#. The
// username and password must match the broker the credential tests start. Broker tests pass the
// broker's own address, which wins over the host written here.
constexpr const char* kDocument = R"({
  "mqtt": {"host": "unused.invalid", "username": "zoren", "password": "secret",
           "willTopic": "zoren/7/status", "willMessage": "offline"},
  "buildings": [{"devices": [
    {"type": "SYS", "topics": {"MQT": {"CNN": {"r": 1}, "BTR": {"r": 4}}}},
    {"type": "RUML", "addr": 7, "topics": {"LFT/2": {"MOD": {"r": 11}}}}
  ]}]
})";

// A registered controller whose folder holds the document.
struct Controller {
    // Declared before object, so it is built first and destroyed last; object.Path points into
    // this folder for as long as the object lives.
    TempDir dir;
    ZOREN_OBJECT object;
    // The temporary ofstream is closed at the end of its statement, so mqtt.json is complete
    // before any test loads it. Tests pass their own text to get a broken or broker-specific
    // document.
    explicit Controller(const char* document = kDocument) {
        object.Name = "Контроллер 1"_w;
        object.Path = dir.Path();
        std::ofstream(dir / "mqtt.json") << document;
    }
};

// Uses EXPECT rather than ASSERT because ASSERT cannot return a value. On a load failure the test
// goes on with a default target and fails later. The broker's address is passed as the typed
// address, so it overrides the document's host, and the prefix is empty.
TWatchTarget Target(const Controller& c, const MosquittoBroker& broker, int timeoutS) {
    TWatchSettings settings;
    settings.TimeoutS = timeoutS;
    TWatchTarget target;
    std::string error;
    EXPECT_TRUE(LoadWatchTarget(c.object, settings, broker.Address(), "", target, error)) << error;
    return target;
}

// Serves a session until the condition holds or seconds pass; whether it held.
bool ServeUntil(TMqttSession& session, const std::function<bool()>& condition, int seconds = 10) {
    // The deadline is fixed once: with the default 10 seconds it is now plus 10000 ms. The loop's
    // stop test ORs it in, so serving ends on the condition or on time. The return checks the
    // condition again, so a timeout reports false.
    const long long end = MqttNowMs() + seconds * 1000LL;
    RunMqttLoop(session, [&] { return condition() || MqttNowMs() >= end; }, 20);
    return condition();
}

}  // namespace

// All three pairs are retained before the check subscribes, so they arrive at once on subscribe.
// The check must stop as soon as the last one is seen, long before its 30 s timeout.
TEST(MqttBroker, EveryDeclaredPairSeenEndsTheCheckEarly) {
    MosquittoBroker broker({"zoren", "secret"});
    ASSERT_TRUE(broker.Running());
    const std::string creds = "-u zoren -P secret";
    for (const char* t : {"zoren/7/MQT/CNN", "zoren/7/MQT/BTR", "zoren/7/LFT/2/MOD"})
        ASSERT_TRUE(broker.Publish(t, "1", true, creds));
    Controller c;
    const TWatchTarget target = Target(c, broker, 30);
    // The will topic zoren/7/status loses its last level, and # is added in its place.
    EXPECT_EQ(target.Subscription, "zoren/7/#");
    TTopicModel model(target.Pairs, target.WillTopic);
    std::string error;
    const long long start = MqttNowMs();
    ASSERT_TRUE(RunVerification(target, model, error)) << Cp1251ToUtf8(error);
    // 10000 ms is a third of the 30 s timeout, so passing shows the check ended early instead of
    // running out its time.
    EXPECT_LT(MqttNowMs() - start, 10000) << "the check waits only until all have come";
    // The version name given here is carried into the record unchanged.
    const TPublicationRecord record = PublicationRecordOf(model, target, "v1.json");
    EXPECT_EQ(record.Declared, 3);
    EXPECT_EQ(record.Seen, 3);
    EXPECT_EQ(record.Broker, broker.Address());
    EXPECT_EQ(Cp1251ToUtf8(PublicationSummary(record)), "все 3 топиков пришли");
}

TEST(MqttBroker, MissingPairAndUndeclaredRetainedTopicAfterTimeOut) {
    MosquittoBroker broker({"zoren", "secret"});
    ASSERT_TRUE(broker.Running());
    const std::string creds = "-u zoren -P secret";
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "2", true, creds));
    ASSERT_TRUE(broker.Publish("zoren/7/LFT/2/MOD", "{\"v\":3}", true, creds));
    ASSERT_TRUE(broker.Publish("zoren/7/LFT/1/MOD", "old", true, creds));  // from an earlier configuration
    ASSERT_TRUE(broker.Publish("other/MQT/BTR", "9", true, creds));       // outside the subscription
    Controller c;
    // A 2 s timeout, because MQT/BTR is never published and the check can only end by running out
    // of time.
    const TWatchTarget target = Target(c, broker, 2);
    TTopicModel model(target.Pairs, target.WillTopic);
    std::string error;
    ASSERT_TRUE(RunVerification(target, model, error)) << Cp1251ToUtf8(error);
    const TPublicationRecord record = PublicationRecordOf(model, target, "");
    // CNN and LFT/2/MOD are seen. other/MQT/BTR has a matching tail, but it lies outside
    // zoren/7/#, so it never arrives.
    EXPECT_EQ(record.Seen, 2);
    EXPECT_EQ(record.Missing, std::vector<std::string>{"MQT/BTR"});
    EXPECT_EQ(Cp1251ToUtf8(PublicationSummary(record)), "не пришли 1 из 3: MQT/BTR");
    // Pair index 1 is MQT/BTR, following the document's declaration order.
    EXPECT_EQ(model.PairState(1, MqttNowMs()), TPairState::Missing);
    const std::vector<int> undeclared = model.Undeclared();
    ASSERT_EQ(undeclared.size(), 1u);
    EXPECT_EQ(model.Topic(undeclared[0]).Topic, "zoren/7/LFT/1/MOD");
    EXPECT_TRUE(model.Topic(undeclared[0]).Last.Retained);

    // Clearing it: an empty retained message, after which a new subscriber gets nothing.
    TMqttSession session(target.Broker, {}, {});
    ASSERT_TRUE(session.Start(error)) << Cp1251ToUtf8(error);
    ASSERT_TRUE(ServeUntil(session, [&] { return session.State() == TMqttState::Connected; }));
    // An empty payload with retain set, sent at QoS 1, removes the broker's retained message for
    // the topic.
    ASSERT_TRUE(session.Publish("zoren/7/LFT/1/MOD", "", 1, true, error)) << Cp1251ToUtf8(error);
    // Serves for up to 2 s until nothing is left to write, so the clearing message leaves before
    // Stop. The result is ignored; the check further down shows whether it worked.
    ServeUntil(session, [&] { return !session.WantWrite(); }, 2);
    session.Stop();
    // A fresh model, because the first one has already recorded the old topic.
    TTopicModel again(target.Pairs, target.WillTopic);
    TWatchTarget quick = target;
    // One second is enough: only the absence of the old retained message is tested.
    quick.TimeoutS = 1;
    ASSERT_TRUE(RunVerification(quick, again, error));
    // Find returns -1 for a topic that never arrived.
    EXPECT_EQ(again.Find("zoren/7/LFT/1/MOD"), -1);
}

TEST(MqttBroker, FaultsAreNamedInRussian) {
    Controller c;
    {
        // The broker's password differs from the document's "secret", so the connection is
        // refused.
        MosquittoBroker broker({"zoren", "other-password"});
        ASSERT_TRUE(broker.Running());
        const TWatchTarget target = Target(c, broker, 5);
        TTopicModel model(target.Pairs, "");
        std::string error;
        const long long start = MqttNowMs();
        EXPECT_FALSE(RunVerification(target, model, error));
        EXPECT_EQ(Cp1251ToUtf8(error), "Брокер " + broker.Address() + " отверг имя пользователя или пароль");
        // 4000 ms is below the 5 s timeout, so passing shows the refusal ended the check at once.
        EXPECT_LT(MqttNowMs() - start, 4000) << "refused credentials end the check at once";
    }
    int freePort = 0;
    {
        MosquittoBroker gone;
        freePort = gone.Port();
    }
    TWatchSettings settings;
    TWatchTarget target;
    std::string error;
    // The typed address overrides the document's host. The default settings keep the default
    // timeout.
    ASSERT_TRUE(LoadWatchTarget(c.object, settings, "127.0.0.1:" + std::to_string(freePort), "", target, error));
    TTopicModel model(target.Pairs, "");
    EXPECT_FALSE(RunVerification(target, model, error));
    EXPECT_EQ(Cp1251ToUtf8(error),
              "Не удалось подключиться к брокеру 127.0.0.1:" + std::to_string(freePort) + ": соединение отклонено");

}

// Uses the document's own host and port with no typed address, so VerifyControllerPublication
// resolves the broker from the file. The timeout comes from settings.ini.
TEST(MqttBroker, RecordIsKeptBesideTheVersion) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    // The broker has no credentials, so publishing needs no -u/-P arguments.
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "1", true));
    // Only two pairs and no username; CNN is retained and BTR is never published.
    const std::string document = std::string(R"({"mqtt":{"host":"127.0.0.1","port":)") +
                                 std::to_string(broker.Port()) +
                                 R"(,"willTopic":"zoren/7/status"},"buildings":[{"devices":[
        {"type":"SYS","topics":{"MQT":{"CNN":{"r":1},"BTR":{"r":4}}}}]}]})";
    Controller c(document.c_str());
    TFastIniFile settings(c.dir / "settings.ini");
    TWatchSettings ws;
    // Stored under the controller's name, where VerifyControllerPublication reads it through the
    // settings pointer; 1 s keeps the missing-pair case short.
    ws.TimeoutS = 1;
    WriteWatchSettings(settings, c.object.Name, ws);
    TPublicationRecord record;
    std::string error;
    // Returns true even though BTR is missing: the check itself ran. The record is written beside
    // the named version.
    EXPECT_TRUE(VerifyControllerPublication(c.object, &settings, "20260101-000000-000-0-write.json", record, error));
    TPublicationRecord kept;
    ASSERT_TRUE(LastPublicationRecord(c.object.Path, kept));
    EXPECT_EQ(kept.VersionName, "20260101-000000-000-0-write.json");
    EXPECT_EQ(kept.Seen, 1);
    EXPECT_EQ(kept.Missing, std::vector<std::string>{"MQT/BTR"});
    // The record file takes the version's name with .publication in place of .json, inside
    // history/.
    EXPECT_TRUE(std::filesystem::exists(c.dir / "history/20260101-000000-000-0-write.publication"));

    // With the broker stopped the check fails, yet a record is still kept. It carries the fault
    // text and counts both pairs as missing.
    broker.Stop();
    EXPECT_FALSE(VerifyControllerPublication(c.object, &settings, "", record, error));
    ASSERT_TRUE(LastPublicationRecord(c.object.Path, kept));
    EXPECT_EQ(Cp1251ToUtf8(kept.Fault), Cp1251ToUtf8(error));
    EXPECT_EQ(kept.Seen, 0);
    EXPECT_EQ(kept.Missing.size(), 2u);
}

TEST(MqttBroker, TlsWithTheBrokersCertificate) {
    // A broker with TLS and no credentials; CertFile gives its self-signed certificate.
    MosquittoBroker broker({"", "", true});
    ASSERT_TRUE(broker.Running());
    TBrokerAddress address;
    address.Host = "127.0.0.1";
    address.Port = broker.Port();
    address.Tls = true;
    // Trusting the broker's own certificate is what lets the handshake succeed.
    address.CaFile = broker.CertFile();
    TMqttOptions options;
    options.Subscriptions = {"t/#"};
    long long received = 0;
    // The first callback takes each message and the second takes state changes; only messages are
    // counted here.
    TMqttSession session(address, options, {[&](const TMqttMessage&) { ++received; }, {}});
    std::string error;
    ASSERT_TRUE(session.Start(error)) << Cp1251ToUtf8(error);
    ASSERT_TRUE(ServeUntil(session, [&] { return session.State() == TMqttState::Connected; }))
        << Cp1251ToUtf8(session.StateText());
    // The publish runs on another thread because std::system blocks, while this thread must keep
    // serving the session to receive.
    std::thread pub([&] {
        std::system(("mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker.Port()) + " --cafile '" +
                     broker.CertFile() + "' -t t/x -m 1 >/dev/null 2>&1")
                        .c_str());
    });
    EXPECT_TRUE(ServeUntil(session, [&] { return received == 1; }));
    // Joined only after the wait, so the publisher process has ended before the session stops.
    pub.join();
    session.Stop();

    // The system's certificates do not vouch for a self-signed one.
    address.CaFile.clear();
    TMqttOptions once;
    // Without retrying the first connect, a handshake failure is final and the state settles at
    // Failed instead of pausing.
    once.RetryFirstConnect = false;
    TMqttSession untrusted(address, once, {});
    // The result of Start is ignored; the failure is read from the state and its text.
    untrusted.Start(error);
    ServeUntil(untrusted, [&] { return untrusted.State() == TMqttState::Failed; });
    EXPECT_EQ(untrusted.State(), TMqttState::Failed);
    EXPECT_NE(Cp1251ToUtf8(untrusted.StateText()).find("TLS"), std::string::npos)
        << Cp1251ToUtf8(untrusted.StateText());
}

TEST(MqttBroker, ReconnectsAfterTheBrokerComesBackAndKeepsWhatCame) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TBrokerAddress address;
    address.Host = "127.0.0.1";
    address.Port = broker.Port();
    TMqttOptions options;
    options.Subscriptions = {"z/#"};
    // No declared pairs and no will topic; the model only counts what arrives. Each message is
    // added with time 0.
    TTopicModel model({}, "");
    std::vector<std::string> states;
    TMqttSession session(address, options,
                         {[&](const TMqttMessage& m) { model.Add(m.Topic, m.Payload, m.Retained, m.Qos, 0); },
                          [&](TMqttState, const std::string& text) { states.push_back(Cp1251ToUtf8(text)); }});
    std::string error;
    ASSERT_TRUE(session.Start(error));
    ASSERT_TRUE(ServeUntil(session, [&] { return session.State() == TMqttState::Connected; }));
    ASSERT_TRUE(broker.Publish("z/a", "before"));
    ASSERT_TRUE(ServeUntil(session, [&] { return model.Messages() == 1; }));

    broker.Stop();
    // Losing the broker puts the session into Pausing before each retry, and the state callback
    // gets the text checked next.
    ASSERT_TRUE(ServeUntil(session, [&] { return session.State() == TMqttState::Pausing; }));
    EXPECT_EQ(states.back(), "Связь с брокером " + broker.Address() + " потеряна; повтор через 1 с");
    // The session reconnects to the same address, so the restarted broker must listen on the same
    // port.
    ASSERT_TRUE(broker.Start());
    // Up to 20 s, longer than the default, to allow for retry pauses.
    ASSERT_TRUE(ServeUntil(session, [&] { return session.State() == TMqttState::Connected; }, 20))
        << states.back();
    ASSERT_TRUE(broker.Publish("z/b", "after"));
    ASSERT_TRUE(ServeUntil(session, [&] { return model.Messages() == 2; }));
    // Messages from before the outage are still in the model after the reconnect.
    EXPECT_EQ(model.Topic(model.Find("z/a")).Last.Payload, "before");
    EXPECT_EQ(model.Topic(model.Find("z/b")).Last.Payload, "after");
}

TEST(MqttBroker, TenThousandMessagesArriveWhole) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TBrokerAddress address;
    address.Host = "127.0.0.1";
    address.Port = broker.Port();
    TMqttOptions watchOptions;
    watchOptions.Subscriptions = {"f/#"};
    TTopicModel model({}, "");
    // Only message callbacks; each message goes into the model.
    TMqttSession watch(address, watchOptions,
                       {[&](const TMqttMessage& m) { model.Add(m.Topic, m.Payload, m.Retained, m.Qos, 0); }, {}});
    std::string error;
    ASSERT_TRUE(watch.Start(error));
    ASSERT_TRUE(ServeUntil(watch, [&] { return watch.State() == TMqttState::Connected; }));

    // The publisher has its own session on its own thread, serving its own loop while this thread
    // serves the watch.
    std::thread publisher([&] {
        TMqttSession pub(address, {}, {});
        std::string e;
        // If it cannot start, the watch simply never reaches 10000 and the expectation below
        // fails.
        if (!pub.Start(e)) return;
        ServeUntil(pub, [&] { return pub.State() == TMqttState::Connected; });
        for (int i = 0; i < 10000; ++i) {
            // QoS 0 and not retained; i % 50 spreads the stream over topics f/0 to f/49.
            pub.Publish("f/" + std::to_string(i % 50), std::to_string(i), 0, false, e);
            // After every hundred publishes it serves until pending writes are sent, for at most 2
            // s each time.
            if (i % 100 == 99) ServeUntil(pub, [&] { return !pub.WantWrite(); }, 2);
        }
        // A last flush of up to 5 s, so the final messages leave before Stop.
        ServeUntil(pub, [&] { return !pub.WantWrite(); }, 5);
        pub.Stop();
    });
    const bool all = ServeUntil(watch, [&] { return model.Messages() == 10000; }, 30);
    publisher.join();
    EXPECT_TRUE(all) << model.Messages();
    EXPECT_EQ(model.TopicCount(), 50);
    // 10000 messages over 50 topics is 200 each; f/49 gets i = 49, 99, and so on up to 9999.
    EXPECT_EQ(model.Topic(model.Find("f/49")).Count, 200);
}

TEST(MqttBroker, TargetFromTheControllersFolderAndItsFaults) {
    Controller c;
    TWatchSettings settings;
    TWatchTarget target;
    std::string error;
    // No typed address and no setting, so the document's host is used with the default port 1883.
    ASSERT_TRUE(LoadWatchTarget(c.object, settings, "", "", target, error)) << error;
    EXPECT_EQ(target.Broker.Text(), "unused.invalid:1883");
    EXPECT_EQ(target.Broker.Password, "secret");
    EXPECT_EQ(target.Subscription, "zoren/7/#");
    EXPECT_EQ(target.WillMessage, "offline");
    // A subscription in the settings replaces the default taken from the will topic.
    settings.Subscription = "x/+/#";
    ASSERT_TRUE(LoadWatchTarget(c.object, settings, "", "", target, error));
    EXPECT_EQ(target.Subscription, "x/+/#");
    // A non-empty prefix argument overrides the settings: "site/9/" becomes site/9/#.
    ASSERT_TRUE(LoadWatchTarget(c.object, settings, "", "site/9/", target, error));
    EXPECT_EQ(target.Subscription, "site/9/#") << "a prefix wins over the setting";

    // A copy with an empty folder; the error names the controller.
    ZOREN_OBJECT noFolder = c.object;
    noFolder.Path.clear();
    EXPECT_FALSE(LoadWatchTarget(noFolder, settings, "", "", target, error));
    EXPECT_EQ(Cp1251ToUtf8(error), "Не задана папка контроллера: Контроллер 1");

    // A folder that exists but holds no mqtt.json.
    TempDir empty;
    ZOREN_OBJECT noFile = c.object;
    noFile.Path = empty.Path();
    EXPECT_FALSE(LoadWatchTarget(noFile, settings, "", "", target, error));
    EXPECT_EQ(Cp1251ToUtf8(error), "Нет файла: " + empty.Path() + "/mqtt.json");

    // Truncated JSON; only the error's start is checked, through rfind at 0 as a starts-with test,
    // because the parser's own message follows the path.
    Controller broken("{\"mqtt\": ");
    EXPECT_FALSE(LoadWatchTarget(broken.object, settings, "", "", target, error));
    EXPECT_EQ(error.rfind(broken.dir.Path() + "/mqtt.json: ", 0), 0u) << error;
}
