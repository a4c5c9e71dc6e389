// The fleet engine and run against the simulated district and a recording
// server: what goes out, what each fault reports, cancel, and a large register.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "FleetSim.h"
#include "StalledLookup.h"
#include "exchange/ConfigExchange.h"
#include "exchange/LoopbackServer.h"
#include "exchange/SimProcess.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

std::string FileOf(const ZOREN_OBJECT& c) { return TempDir::ReadFile(ConfigurationFile(c.Path)); }
bool HasFile(const ZOREN_OBJECT& c) { return std::filesystem::exists(ConfigurationFile(c.Path)); }

TEST(FleetEngine, EachRequestGoesOutAsTheSingleReadSendsIt) {
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    s.Start();
    const std::string url = s.Url("/configuration");

    // The single read, with credentials and without.
    for (const char* login : {"", "инженер"}) {
        THttpClient client;
        client.Login = login;
        client.Password = "пароль";
        ASSERT_TRUE(client.Post(url, ""));
    }
    TFleetEngine engine;
    engine.Run({{url, "", "пароль"}, {url, "инженер", "пароль"}});

    auto seen = s.Requests();
    ASSERT_EQ(seen.size(), 4u);
    // The engine's two requests run at once and may arrive in either order: pair them by credentials.
    if (seen[2].Has("Authorization")) std::swap(seen[2], seen[3]);
    for (std::size_t i = 0; i < 2; ++i) {
        const SeenRequest& single = seen[i];
        const SeenRequest& fleet = seen[i + 2];
        SCOPED_TRACE(i);
        EXPECT_EQ(fleet.version, "HTTP/1.0");
        EXPECT_EQ(fleet.body, "");
        httplib::Headers a = fleet.headers, b = single.headers;
        a.erase("REMOTE_PORT"), b.erase("REMOTE_PORT");  // the client's port differs by nature
        EXPECT_EQ(a, b);
    }
    EXPECT_FALSE(seen[2].Has("Authorization"));  // a password alone is never sent
    EXPECT_TRUE(seen[3].Has("Authorization"));
    EXPECT_FALSE(seen[3].Has("Expect"));
}

// One connection at a time: each exchange takes the handle the one before used,
// and nothing of the earlier one (credentials, headers) goes out with it.
TEST(FleetEngine, AHandleTakenOverCarriesNothingOfTheExchangeBefore) {
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    s.Start();
    const std::string url = s.Url("/configuration");
    TFleetEngine engine;
    engine.MaxConnections = 1;
    std::vector<bool> ok;
    engine.OnFinish = [&](std::size_t, TFleetReply& reply) { ok.push_back(reply.result.ok); };
    engine.Run({{url, "инженер", "пароль"}, {url, "", ""}, {url, "второй", "п"}, {url, "", "пароль"}});

    EXPECT_EQ(ok, std::vector<bool>(4, true));
    const auto seen = s.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].Has("Authorization"));
    EXPECT_FALSE(seen[1].Has("Authorization"));
    EXPECT_NE(seen[2].Header("Authorization"), seen[0].Header("Authorization"));
    EXPECT_FALSE(seen[3].Has("Authorization"));
    for (const SeenRequest& r : seen) {
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_FALSE(r.Has("Expect"));
    }
}

TEST(FleetRun, ReadsEveryControllerAndReportsEachFaultWithItsOwnText) {
    ShortTimeouts timeouts(2);
    TempDir home;
    FleetSimOptions o = District(14);
    o.refused = o.silent = o.slow = o.auth = o.error = o.reset = 1;
    o.slowRate = 8000;  // the 2 KB document in a quarter of a second: slow, yet within the time-outs
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());

    // A failed read leaves an earlier file as it was.
    for (const ZOREN_OBJECT& c : reg) {
        std::filesystem::create_directories(c.Path);
        TempDir::WriteFile(ConfigurationFile(c.Path), "earlier " + c.Name);
    }

    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 4);
    Drain(run, progress);

    EXPECT_EQ(progress.FinishedCount(), reg.size());
    EXPECT_EQ(progress.Succeeded(), 9u);  // 8 answering at once and the slow one
    for (std::size_t i = 0; i < reg.size(); ++i) {
        const FleetController& ctl = sim.Controllers()[i];
        const TFleetOutcome& out = progress.Rows()[i].outcome;
        SCOPED_TRACE(std::string(SimFaultName(ctl.fault)) + " " + reg[i].Ip + ": " + out.error);
        switch (ctl.fault) {
            case TSimFault::None:
            case TSimFault::Slow:
                EXPECT_EQ(out.verdict, TFleetVerdict::Success);
                EXPECT_EQ(FileOf(reg[i]), ctl.document);  // its own document, byte for byte
                EXPECT_EQ(out.bytes, ctl.document.size());
                continue;
            case TSimFault::Refused:
                EXPECT_EQ(out.verdict, TFleetVerdict::Refused);
                break;
            case TSimFault::Silent:
                EXPECT_EQ(out.verdict, TFleetVerdict::TimedOut);
                break;
            case TSimFault::Auth:
                EXPECT_EQ(out.verdict, TFleetVerdict::AuthRefused);
                EXPECT_EQ(out.error, "HTTP/1.1 401 Unauthorized");
                break;
            case TSimFault::Error:
                EXPECT_EQ(out.verdict, TFleetVerdict::Status);
                EXPECT_EQ(out.error, "HTTP/1.1 500 Internal Server Error");
                break;
            case TSimFault::Reset:
                EXPECT_EQ(out.verdict, TFleetVerdict::Failed);
                break;
        }
        EXPECT_FALSE(out.error.empty());
        EXPECT_EQ(FileOf(reg[i]), "earlier " + reg[i].Name);
        if (ctl.fault == TSimFault::Refused || ctl.fault == TSimFault::Reset) {
            // The same words the single read shows for this controller.
            THttpClient single;
            const THttpResult r = single.Post(ConfigurationUrl(reg[i].Ip), "");
            EXPECT_EQ(out.error.substr(0, 20), r.error.substr(0, 20));
        }
    }
}

// A login page or an empty body used to count as a plain success.
TEST(FleetRun, ARepliedPageThatIsNotADocumentIsStoredAndMarked) {
    TempDir home;
    const std::pair<const char*, const char*> replies[] = {
        {"{\"mqtt\": {}}", "application/json"}, {"<html>Login</html>", "text/html"}, {"", "text/plain"},
        {"[1, 2]", "application/json"}};
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    std::vector<ZOREN_OBJECT> reg;
    for (const auto& [body, type] : replies) {
        auto s = std::make_unique<LoopbackServer>();
        s->On("POST", "/configuration", [body = std::string(body), type = std::string(type)](
                                            const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
        s->Start();
        ZOREN_OBJECT c;
        c.Name = "C" + std::to_string(reg.size());
        c.Ip = s->HostPort();
        c.Path = home.Path() + "/Objects/" + c.Name;
        reg.push_back(c);
        servers.push_back(std::move(s));
    }
    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 4);
    Drain(run, progress);
    for (std::size_t i = 0; i < reg.size(); ++i) {
        EXPECT_EQ(progress.Rows()[i].state, TFleetState::Done) << i;
        EXPECT_EQ(progress.Rows()[i].outcome.notDocument, i != 0) << i;
        EXPECT_EQ(FileOf(reg[i]), replies[i].first) << i;
    }
    EXPECT_EQ(progress.Succeeded(), 1u);
    EXPECT_EQ(progress.NotDocumentCount(), 3u);
}

TEST(FleetRun, CredentialsOfTheRegisterAreSent) {
    TempDir home;
    FleetSimOptions o = District(3);
    o.auth = 3;
    o.login = "инженер";
    o.password = "пароль";
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());
    reg[0].Login = "инженер", reg[0].Password = "пароль";
    reg[1].Login = "инженер", reg[1].Password = "не тот";
    reg[2].Password = "пароль";  // without a login nothing is sent

    TFleetProgress progress(TFleetMode::Check, reg);
    TFleetRun run(TFleetMode::Check, reg, 8);
    Drain(run, progress);
    EXPECT_EQ(progress.Rows()[0].outcome.verdict, TFleetVerdict::Success);
    EXPECT_EQ(progress.Rows()[1].outcome.verdict, TFleetVerdict::AuthRefused);
    EXPECT_EQ(progress.Rows()[2].outcome.verdict, TFleetVerdict::AuthRefused);
    for (const ZOREN_OBJECT& c : reg) EXPECT_FALSE(HasFile(c)) << "a check writes no file";
}

TEST(FleetRun, CancelEndsEveryExchangeAtOnceAndWritesNothingHalf) {
    TempDir home;
    FleetSimOptions o = District(40);
    o.silent = 20;
    o.slow = 20;
    o.slowRate = 200;  // ten seconds for a document: cut in the middle by the cancel
    FleetSimulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    const std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());

    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 8);
    std::size_t started = 0;
    while (started < 8) {
        for (const TFleetEvent& e : run.TakeEvents()) started += e.finished ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let some bytes arrive

    const auto asked = std::chrono::steady_clock::now();
    run.Cancel();
    run.Wait();
    // Bounded far above the one second promised, far below the 30 s stall time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    for (const TFleetEvent& e : run.TakeEvents())
        EXPECT_FALSE(e.finished && e.outcome.verdict == TFleetVerdict::Success);

    progress.CancelRest();
    EXPECT_EQ(progress.CancelledCount(), reg.size());
    for (const ZOREN_OBJECT& c : reg)
        EXPECT_FALSE(std::filesystem::exists(c.Path)) << c.Path << ": nothing, not even a temporary file";
}

// A controller given by a host name whose DNS server does not answer: the
// cancel (and the window's close, which waits for the worker) ends at once.
TEST(FleetRun, CancelDoesNotWaitForAHostNameLookup) {
    TempDir home;
    std::vector<ZOREN_OBJECT> reg(3);
    for (std::size_t i = 0; i < reg.size(); ++i) {
        reg[i].Name = "Host" + std::to_string(i);
        reg[i].Ip = std::string(kStalledHost) + ":" + std::to_string(8000 + i);
        reg[i].Path = home.Path() + "/Objects/" + reg[i].Name;
    }
    const int before = StalledLookupsBegun();
    TFleetProgress progress(TFleetMode::Read, reg);
    auto run = std::make_unique<TFleetRun>(TFleetMode::Read, reg, 8);
    for (int i = 0; i < 1000 && StalledLookupsBegun() < before + 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(StalledLookupsBegun(), before + 3);

    const auto asked = std::chrono::steady_clock::now();
    run.reset();  // cancels and waits, as the window's close does
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
    ReleaseStalledLookups();  // the lookups' threads end on their own now
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(FleetRun, ARegisterOfAThousandFinishes) {
    TempDir home;
    FleetSimulator sim(District(1000));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    const std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());

    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 32);
    Drain(run, progress);
    EXPECT_EQ(progress.Succeeded(), 1000u);
    EXPECT_EQ(sim.Served(), 1000u);
    EXPECT_EQ(FileOf(reg[999]), sim.Controllers()[999].document);
}

// The window stays usable during a run: its own saves (a single read, an
// editor save, an export) go on on its thread while the worker stores files.
TEST(FleetRun, SavesOnTheCallersThreadDuringAReadAllSucceed) {
    TempDir home;
    FleetSimulator sim(District(60));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    const std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());
    ZOREN_OBJECT own;
    own.Name = "Own";
    own.Path = home.Path() + "/Objects/Own";
    std::filesystem::create_directories(own.Path);

    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 8);
    int saves = 0;
    while (!run.Finished()) {
        const std::string document = "{\"save\":" + std::to_string(saves) + "}";
        ASSERT_TRUE(StoreReceivedConfiguration(own, document, error)) << error;
        ASSERT_TRUE(fs1251::WriteFileAtomic(home.Path() + "/export.ini", document, error)) << error;
        ++saves;
        for (TFleetEvent& e : run.TakeEvents())
            if (e.finished) progress.Finished(e.row, std::move(e.outcome));
    }
    for (TFleetEvent& e : run.TakeEvents())
        if (e.finished) progress.Finished(e.row, std::move(e.outcome));
    EXPECT_EQ(progress.Succeeded(), reg.size());
    EXPECT_GT(saves, 0);
    EXPECT_EQ(FileOf(own), "{\"save\":" + std::to_string(saves - 1) + "}");
}

TEST(FleetRun, AControllerWithoutAFolderFailsInsteadOfWritingElsewhere) {
    FleetSimulator sim(District(1));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, "");
    reg[0].Path.clear();

    TFleetProgress progress(TFleetMode::Read, reg);
    TFleetRun run(TFleetMode::Read, reg, 1);
    Drain(run, progress);
    EXPECT_EQ(progress.Rows()[0].outcome.verdict, TFleetVerdict::Failed);
    EXPECT_FALSE(std::filesystem::exists("/mqtt.json"));
}

}  // namespace

namespace {

// The simulator's fleet mode from its command line, with the register it writes for the configurator.
TEST(ZorenSimFleet, ListensAsManyControllersAndWritesTheirRegister) {
    TempDir dir;
    const std::string ini = dir / "ZorEN_MQTT.ini";
    SimProcess sim({"--fleet", "3", "--port", "0", "--refused", "1", "--register", ini});
    ASSERT_TRUE(std::filesystem::exists(ini));

    ZOREN_OBJECT_LIST list;
    {
        TFastIniFile file(Utf8ToCp1251(ini));
        list.Load(file);
    }
    ASSERT_EQ(list.Count(), 3);
    int refused = 0, answered = 0;
    for (int i = 0; i < 3; ++i) {
        const ZOREN_OBJECT& c = *list.Get(i);
        EXPECT_EQ(c.Name, std::string("Контроллер 00"_w) + std::to_string(i + 1));
        EXPECT_EQ(c.Path, Utf8ToCp1251(dir.Path()) + "/Objects/" + FolderName(c.Name));
        THttpClient client;
        const THttpResult r = client.Post(ConfigurationUrl(c.Ip), "");
        if (c.Comment == "симулятор: refused"_w) {
            ++refused;
            EXPECT_FALSE(r.ok);
        } else {
            ++answered;
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_NE(r.body.find("\"controller\": " + std::to_string(i + 1)), std::string::npos);
        }
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_NE(std::find(sim.Log().begin(), sim.Log().end(), "fleet of 3 controllers ready"), sim.Log().end());

    // An existing settings file is never overwritten.
    const std::string before = TempDir::ReadFile(ini);
    SimProcess again({"--fleet", "3", "--port", "0", "--register", ini});
    EXPECT_EQ(again.Stop(), 1);
    EXPECT_EQ(TempDir::ReadFile(ini), before);
}

}  // namespace
