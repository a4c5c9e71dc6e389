// zoren-cli watch and verify against a real mosquitto broker: the checklist's
// lines and exit status, the messages as mosquitto_sub -v prints them, broker
// faults and a missing library named in Russian on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/CliRun.h"
#include "history/PublicationRecord.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "support/TempDir.h"
#include "watch/MosquittoBroker.h"

namespace {

// A data home whose register holds "Дом 1", its folder holding a document that
// declares three pairs on the given broker.
class WatchHome {
public:
    explicit WatchHome(int port, const std::string& credentials = R"("username":"zoren","password":"secret",)") {
        const std::string data = home_.Path() + "/ZorEN_MQTT";
        // FolderName works on the CP1251 name. Its result is turned back into UTF-8 for the
        // filesystem.
        folder_ = data + "/Objects/" + Cp1251ToUtf8(FolderName(Utf8ToCp1251("Дом 1")));
        std::filesystem::create_directories(folder_);
        TempDir::WriteFile(data + "/ZorEN_MQTT.ini",
                           "[OBJECT0]\r\nName=" + Utf8ToCp1251("Дом 1") + "\r\nIp=127.0.0.1\r\nPath=" +
                               Utf8ToCp1251(folder_) + "\r\nMqttId=7\r\nMqttIndex=1\r\n");
        TempDir::WriteFile(folder_ + "/mqtt.json",
                           R"({"mqtt":{"host":"127.0.0.1","port":)" + std::to_string(port) + "," + credentials +
                               R"("willTopic":"zoren/7/status"},"buildings":[{"devices":[
              {"type":"SYS","topics":{"MQT":{"CNN":{"r":1},"BTR":{"r":4}}}},
              {"type":"RUML","addr":7,"topics":{"LFT/2":{"MOD":{"r":11}}}}]}]})");
    }
    CliResult Exec(std::vector<std::string> args) const { return RunCli(home_.Path(), std::move(args)); }
    const std::string& Folder() const { return folder_; }

private:
    // The home directory lives as long as the WatchHome.
    TempDir home_;
    std::string folder_;
};

// mosquitto client options matching the broker's user; they are passed to Publish.
const std::string kCreds = "-u zoren -P secret";

}  // namespace

TEST(WatchCli, VerifyListsEveryPairAndExitsZeroOnlyWhenAllCame) {
    MosquittoBroker broker({"zoren", "secret"});
    ASSERT_TRUE(broker.Running());
    WatchHome home(broker.Port());
    // Retained, so verify still receives the messages when it connects later.
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "1", true, kCreds));
    ASSERT_TRUE(broker.Publish("zoren/7/LFT/2/MOD", "3", true, kCreds));

    // BTR was never published, so after the 1 s time-out verify exits 1. Each line gives the
    // block, the pair and its state, then either the topic and payload or the meaning of r. The
    // last line counts the missing pairs.
    const CliResult missing = home.Exec({"verify", "Дом 1", "--timeout", "1"});
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_EQ(missing.out,
              "ЗОРЕН-RF  MQT/CNN    пришёл  zoren/7/MQT/CNN 1\n"
              "ЗОРЕН-RF  MQT/BTR    нет     4 - Уровень заряда АКБ %\n"
              "РУМЛ 7    LFT/2/MOD  пришёл  zoren/7/LFT/2/MOD 3\n"
              "не пришли 1 из 3: MQT/BTR\n");
    TPublicationRecord kept;
    // verify also leaves a publication record in the object's folder, whose Missing names the
    // absent pair.
    ASSERT_TRUE(LastPublicationRecord(Utf8ToCp1251(home.Folder()), kept));
    EXPECT_EQ(kept.Missing, std::vector<std::string>{"MQT/BTR"});

    ASSERT_TRUE(broker.Publish("zoren/7/MQT/BTR", "88", true, kCreds));
    // All three pairs are now retained. The 20 s time-out is only an upper bound, since verify
    // finishes once all have come.
    const CliResult all = home.Exec({"verify", "Дом 1", "--timeout", "20"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("все 3 топиков пришли\n"), std::string::npos) << all.out;

    // The prefix zoren/7 matches the topics published here, so the JSON shows 3 seen out of 3
    // declared.
    const CliResult json = home.Exec({"verify", "Дом 1", "--timeout", "20", "--json", "--prefix", "zoren/7"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"declared\": 3,\n  \"seen\": 3"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("block": "РУМЛ 7", "object": "LFT/2", "code": "MOD", "r": 11, )"
                            R"("meaning": "11 - MOD лифт 2", "seen": true, "topic": "zoren/7/LFT/2/MOD", "payload": "3"})"),
              std::string::npos)
        << json.out;

    // Under another prefix nothing of this controller is seen.
    const CliResult elsewhere = home.Exec({"verify", "Дом 1", "--timeout", "1", "--prefix", "other"});
    // Under prefix "other" none of the three pairs arrives, so verify exits 1.
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_NE(elsewhere.out.find("не пришли 3 из 3"), std::string::npos) << elsewhere.out;
}

TEST(WatchCli, WatchPrintsWhatMosquittoSubPrints) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    // The broker has no user list, so the document carries no credentials and Publish gets no
    // options.
    WatchHome home(broker.Port(), "");
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "1", true));
    ASSERT_TRUE(broker.Publish("zoren/7/LFT/2/MOD", "{\"v\": 2}", true));
    const CliResult ours = home.Exec({"watch", "Дом 1", "--count", "2", "--timeout", "20"});
    EXPECT_EQ(ours.status, 0) << ours.err;
    TempDir dir;
    const std::string theirs = dir / "sub.txt";
    // mosquitto_sub -v prints "topic payload" per line. -C 2 stops after two messages and -W 20
    // bounds the wait. Its file is compared byte for byte with watch's output.
    ASSERT_EQ(std::system(("mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker.Port()) +
                           " -v -C 2 -W 20 -t 'zoren/7/#' > '" + theirs + "'")
                              .c_str()),
              0);
    EXPECT_EQ(ours.out, TempDir::ReadFile(theirs));
    EXPECT_NE(ours.out.find("zoren/7/LFT/2/MOD {\"v\": 2}\n"), std::string::npos) << ours.out;

    // The filter limits the watch to the MQT subtree, so the one message is CNN. rfind(..., 0) ==
    // 0 tests a prefix, because the time differs on each run.
    const CliResult json = home.Exec({"watch", "Дом 1", "--count", "1", "--filter", "zoren/7/MQT/#", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind(R"({"topic": "zoren/7/MQT/CNN", "payload": "1", "retained": true, "qos": 1, "time": )", 0),
              0u)
        << json.out;

    // A count not reached before the time-out is a failure.
    const CliResult few = home.Exec({"watch", "Дом 1", "--count", "5", "--timeout", "1"});
    // Only two retained messages exist, so a count of 5 is not reached within 1 s.
    EXPECT_EQ(few.status, 1);
}

TEST(WatchCli, FaultsGoToStandardErrorInRussian) {
    // The broker's password differs from "secret" in the document, so the login is refused.
    MosquittoBroker broker({"zoren", "another"});
    ASSERT_TRUE(broker.Running());
    WatchHome home(broker.Port());
    const CliResult denied = home.Exec({"verify", "Дом 1", "--timeout", "5"});
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(denied.err, "Брокер " + broker.Address() + " отверг имя пользователя или пароль\n");
    EXPECT_EQ(denied.out, "");

    // With the broker stopped, nothing listens at its address, so the connection is refused.
    broker.Stop();
    const CliResult refused = home.Exec({"watch", "Дом 1", "--broker", broker.Address()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Не удалось подключиться к брокеру " + broker.Address() + ": соединение отклонено\n");

    ::setenv("ZOREN_MOSQUITTO_LIBRARY", "libmosquitto-missing.so.1", 1);
    // The library named by the variable cannot be loaded. The message names libmosquitto.so.1 and
    // its package and ends with further text, so only its start is checked.
    const CliResult noLibrary = home.Exec({"verify", "Дом 1"});
    ::unsetenv("ZOREN_MOSQUITTO_LIBRARY");
    EXPECT_EQ(noLibrary.status, 1);
    EXPECT_EQ(noLibrary.err.rfind("Не удалось загрузить библиотеку MQTT libmosquitto.so.1 (пакет libmosquitto1): ", 0),
              0u)
        << noLibrary.err;

    // Usage errors: a missing object, a zero count, a --timeout with no value, --prefix on watch,
    // --filter on verify, a port out of range, a wildcard in the prefix, and two objects. Each
    // must exit 2 with "zoren-cli: " at the start of standard error.
    struct {
        std::vector<std::string> args;
    } usage[] = {
        {{"watch"}},
        {{"verify"}},
        {{"watch", "Дом 1", "--count", "0"}},
        {{"watch", "Дом 1", "--timeout"}},
        {{"watch", "Дом 1", "--prefix", "x"}},
        {{"verify", "Дом 1", "--filter", "x"}},
        {{"verify", "Дом 1", "--broker", "host:99999"}},
        {{"verify", "Дом 1", "--prefix", "a/#"}},
        {{"verify", "Дом 1", "Дом 2"}},
    };
    for (const auto& c : usage) {
        const CliResult r = home.Exec(c.args);
        // The last argument labels which case failed.
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.err.rfind("zoren-cli: ", 0), 0u) << r.err;
    }
}
