// The group edit and the staged write against a simulated district of 200
// controllers: preview and apply with their history versions, the first stage
// and its pause, the threshold, only-changed, retry and rollback.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FleetSim.h"
#include "bulk/BulkEdit.h"
#include "bulk/BulkWriteRun.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigFetch.h"
#include "exchange/LoopbackServer.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "support/TempDir.h"

namespace {

// 200 controllers, the district size used in every count below, for example 10% of it allows 20
// failures.
constexpr int kDistrict = 200;

// A district whose controllers' documents were read into their folders, as "read all" leaves them.
struct ReadDistrict {
    TempDir home;
    FleetSimulator sim;
    std::vector<ZOREN_OBJECT> reg;

    explicit ReadDistrict(FleetSimOptions o) : sim(std::move(o)) {
        std::string error;
        EXPECT_TRUE(sim.Start(error)) << error;
        reg = RegisterOf(sim, home.Path());
        for (std::size_t i = 0; i < reg.size(); ++i) reg[i].MqttId = int(1000 + i);
        TFleetProgress progress(TFleetMode::Read, reg);
        TFleetRun run(TFleetMode::Read, reg, 16);
        Drain(run, progress);
        EXPECT_EQ(progress.Succeeded(), reg.size());
    }
    std::string File(std::size_t i) const { return TempDir::ReadFile(ConfigurationFile(reg[i].Path)); }
};

// Drives a run to its end; onPause answers the pause (true: continue).
TBulkWriteProgress Drive(TBulkWriteRun& run, const std::vector<TBulkWriteItem>& items,
                         const TFailureLimit& limit,
                         const std::function<bool(TBulkWriteProgress&)>& onPause = {}) {
    TBulkWriteProgress progress(items, limit);
    for (;;) {
        std::vector<TBulkWriteEvent> events = run.WaitEvents();
        if (events.empty()) break;
        for (TBulkWriteEvent& e : events) {
            if (e.What == TBulkWriteEvent::Kind::Started) progress.Started(e.Row);
            if (e.What == TBulkWriteEvent::Kind::Finished)
                progress.Finished(e.Row, e.Replied, e.Reply, e.Error, e.Seconds);
            if (e.What == TBulkWriteEvent::Kind::Paused) {
                if (onPause && onPause(progress))
                    run.Continue();
                else
                    run.Cancel();
            }
        }
    }
    run.Wait();
    progress.EndRest(run.Cancelled());
    progress.SetStopReason(BulkWriteStopReason(run, progress.Allowed()));
    return progress;
}

// {MqttId} is filled per controller: MqttId 1000 gives "zoren/1000/status".
const TJsonEdit kWillTopic{TJsonEditOp::Set, "mqtt/willTopic", "\"zoren/{MqttId}/status\""};

TEST(BulkWrite, EachWriteGoesOutAsTheSingleWriteSendsIt) {
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(kConfigurationAccepted), "text/plain");
    });
    s.Start();
    TempDir home;
    ZOREN_OBJECT c;
    c.Name = "C1";
    // Drops the first seven characters of the server's URL, leaving the host and port that Ip
    // expects.
    c.Ip = s.Url("").substr(7);
    c.Path = home.Path() + "/C1";
    c.Login = "инженер"_w;
    c.Password = "пароль"_w;
    const std::string document = "{\"mqtt\": {\"host\": \"брокер\"}}"_w.data();

    THttpClient client;
    SetControllerCredentials(client, c);
    // A direct PUT through the same client settings, to compare with the group write's request.
    ASSERT_TRUE(client.Put(ConfigurationUrl(c.Ip), document));
    TBulkWriteItem item;
    item.Controller = c;
    item.Document = document;
    TBulkWriteRun run({item}, 8, 0, 0, false);
    const TBulkWriteProgress p = Drive(run, {item}, {});
    EXPECT_EQ(p.Count(TBulkWriteState::Accepted), 1u);

    auto seen = s.Requests();
    // The first request is the direct write and the second the group write. The REMOTE_PORT
    // entries differ between connections, so they are removed before the headers are compared.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].version, "HTTP/1.1");
    EXPECT_EQ(seen[1].body, document);
    httplib::Headers a = seen[1].headers, b = seen[0].headers;
    a.erase("REMOTE_PORT"), b.erase("REMOTE_PORT");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(seen[1].Has("Authorization"));
    // Kept as the single write keeps it: the document and the reply, accepted.
    const std::vector<THistoryVersion> versions = TConfigHistory(c.Path).Versions();
    // Only the group write left a history version; the direct PUT above left none.
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_TRUE(versions[0].Accepted);
}

TEST(BulkEdit, PreviewListsApartAndApplyKeepsEachInTheHistory) {
    ReadDistrict d(District(kDistrict));
    // Apart from the rest: no file, a broken document, one that already has the value.
    std::filesystem::remove(ConfigurationFile(d.reg[3].Path));
    TempDir::WriteFile(ConfigurationFile(d.reg[4].Path), "{\"mqtt\": ");
    // Controller 5 (MqttId 1005) is given its expanded value in advance, so the plan finds nothing
    // to change there.
    const TJsonEditResult same =
        ApplyJsonEdit(d.File(5), {TJsonEditOp::Set, "mqtt/willTopic", "\"zoren/1005/status\""});
    ASSERT_TRUE(same.Ok);
    TempDir::WriteFile(ConfigurationFile(d.reg[5].Path), same.Text);

    const TBulkEditPlan plan = PlanBulkEdit(d.reg, kWillTopic);
    ASSERT_EQ(plan.Items.size(), std::size_t(kDistrict));
    // 200 minus the three set apart: no file, broken, already equal.
    EXPECT_EQ(plan.Count(TBulkEditState::Changes), std::size_t(kDistrict - 3));
    EXPECT_EQ(plan.Items[3].State, TBulkEditState::NoFile);
    EXPECT_EQ(plan.Items[4].State, TBulkEditState::Broken);
    EXPECT_EQ(plan.Items[5].State, TBulkEditState::Unchanged);
    // The preview writes nothing.
    EXPECT_NE(d.File(0).find("\"zoren/1024/1/status\""), std::string::npos);

    std::vector<std::string> errors;
    // A file saved after the preview is not overwritten.
    TempDir::WriteFile(ConfigurationFile(d.reg[6].Path), d.File(6) + " ");
    EXPECT_EQ(ApplyBulkEdit(d.reg, plan, errors), std::size_t(kDistrict - 4));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("C7: ")) << errors[0];

    for (std::size_t i : {0u, 199u}) {
        EXPECT_EQ(d.File(i), plan.Items[i].After);
        EXPECT_NE(d.File(i).find("\"zoren/" + std::to_string(1000 + i) + "/status\""), std::string::npos);
        const TConfigHistory history(d.reg[i].Path);
        const std::vector<THistoryVersion> versions = history.Versions();
        ASSERT_EQ(versions.size(), 2u);  // the read, then the group edit
        EXPECT_EQ(versions[0].Source, THistorySource::Bulk);
        EXPECT_EQ(HistorySourceText(versions[0].Source, false), "Групповое изменение"_w);
        std::string doc, operation, error;
        ASSERT_TRUE(history.ReadDocument(versions[0], doc, error));
        ASSERT_TRUE(history.ReadReply(versions[0], operation, error));
        EXPECT_EQ(doc, plan.Items[i].After);
        // The reply slot of a group-edit version holds the operation, with the placeholder left
        // unexpanded.
        EXPECT_EQ(operation, "mqtt/willTopic = \"zoren/{MqttId}/status\"");
    }
}

TEST(BulkWrite, FirstStagePausesThenTheRestIsWrittenAndKept) {
    FleetSimOptions o = District(kDistrict);
    o.writeStale = 1;
    ReadDistrict d(o);
    std::vector<std::string> errors;
    ApplyBulkEdit(d.reg, PlanBulkEdit(d.reg, kWillTopic), errors);
    ASSERT_TRUE(errors.empty());

    std::vector<TBulkWriteItem> items = PrepareBulkWrite(d.reg, false, false);
    const TFailureLimit limit;
    // With the last argument true, the run pauses after a first stage of one controller.
    TBulkWriteRun run(items, 8, 1, AllowedFailures(limit, items.size()), true);
    bool paused = false;
    TBulkWriteProgress p = Drive(run, items, limit, [&](TBulkWriteProgress& at) {
        paused = true;
        // At the pause only the first controller has been written.
        EXPECT_EQ(at.Count(TBulkWriteState::Accepted), 1u);
        EXPECT_EQ(at.Rows()[0].State, TBulkWriteState::Accepted);
        EXPECT_EQ(d.sim.Writes(), 1u);
        return true;
    });
    EXPECT_TRUE(paused);
    EXPECT_EQ(p.Count(TBulkWriteState::Accepted), std::size_t(kDistrict)) << p.SummaryText();
    EXPECT_EQ(p.Rows()[0].Text, "Успешно записано в ЗОРЕН ..."_w);
    EXPECT_EQ(p.SummaryText(), "Принято 200 из 200, не принято: 0, ошибок: 0"_w);
    for (std::size_t i = 0; i < d.reg.size(); ++i) {
        const bool stale = d.sim.Controllers()[i].keepsOld;
        // A stale controller keeps its old document yet replies as accepted, so its stored text
        // differs while the history still records the sent file as accepted.
        EXPECT_EQ(d.sim.StoredDocument(i) == d.File(i), !stale) << i;
        std::string accepted;
        ASSERT_TRUE(LastAcceptedDocument(d.reg[i], accepted));
        EXPECT_EQ(accepted, d.File(i));
    }

    // Cancel at the pause: nothing beyond the first stage is sent.
    const std::size_t before = d.sim.Writes();
    // A first stage of two, cancelled at the pause: only two writes go out and 198 rows stay not
    // started.
    TBulkWriteRun cancelled(items, 8, 2, 100, true);
    TBulkWriteProgress c = Drive(cancelled, items, limit, [](TBulkWriteProgress&) { return false; });
    EXPECT_EQ(d.sim.Writes(), before + 2);
    EXPECT_EQ(c.Count(TBulkWriteState::NotStarted), std::size_t(kDistrict - 2));
    EXPECT_TRUE(c.SummaryText().starts_with("Отменено. Принято 2 из 200"_w)) << c.SummaryText();
}

TEST(BulkWrite, ThresholdStopsTheRunWithTheRightCounts) {
    FleetSimOptions o = District(kDistrict);
    o.writeRefused = 30;
    ReadDistrict d(o);
    struct Case {
        const char* limit;
        std::size_t allowed;
    };
    // 10% of 200 allows 20 refusals, "1" allows one; the run stops at the refusal after the last
    // one allowed.
    for (const Case& c : {Case{"10%", 20}, Case{"1", 1}}) {
        SCOPED_TRACE(c.limit);
        TFailureLimit limit;
        ASSERT_TRUE(ParseFailureLimit(c.limit, limit));
        std::vector<TBulkWriteItem> items = PrepareBulkWrite(d.reg, false, false);
        // One at a time, so the counts are exact: the failure after the allowed ones is the last.
        TBulkWriteRun run(items, 1, 0, AllowedFailures(limit, items.size()), false);
        TBulkWriteProgress p = Drive(run, items, limit);
        EXPECT_TRUE(run.StoppedByThreshold());
        EXPECT_EQ(p.Allowed(), c.allowed);
        EXPECT_EQ(p.Count(TBulkWriteState::Refused), c.allowed + 1);
        // Sent rows are the accepted ones plus the refusals; all the others never started.
        const std::size_t sent = p.Count(TBulkWriteState::Accepted) + c.allowed + 1;
        EXPECT_EQ(p.Count(TBulkWriteState::NotStarted), std::size_t(kDistrict) - sent);
        // The refusals show each controller's own reply.
        const std::vector<std::size_t> failed = p.FailedRows();
        EXPECT_EQ(p.Rows()[failed[0]].Text, FleetSimulator::RefusalText(failed[0]));
        EXPECT_TRUE(p.SummaryText().starts_with(std::string("Остановлено: отказов больше порога ("_w) +
                                                std::to_string(c.allowed) + ")"))
            << p.SummaryText();
    }
}

TEST(BulkWrite, OnlyChangedRetryAndRollbackRestoreTheExactBytes) {
    FleetSimOptions o = District(kDistrict);
    o.writeRefused = 5;
    ReadDistrict d(o);
    std::vector<std::string> original;
    for (std::size_t i = 0; i < d.reg.size(); ++i) original.push_back(d.sim.StoredDocument(i));

    std::vector<std::string> errors;
    ApplyBulkEdit(d.reg, PlanBulkEdit(d.reg, {TJsonEditOp::Set, "mqtt/host", "\"10.20.0.5\""}), errors);
    // This limit lets the five refusals pass without stopping the run.
    const TFailureLimit limit{100, true};
    std::vector<TBulkWriteItem> items = PrepareBulkWrite(d.reg, false, false);
    TBulkWriteRun run(items, 8, 0, AllowedFailures(limit, items.size()), false);
    TBulkWriteProgress p = Drive(run, items, limit);
    EXPECT_EQ(p.Count(TBulkWriteState::Accepted), std::size_t(kDistrict - 5));
    EXPECT_EQ(p.FailedRows().size(), 5u);

    // Only changed: the accepted ones are skipped, the refused ones and a fresh edit go again.
    TempDir::WriteFile(ConfigurationFile(d.reg[1].Path), d.File(1) + "\n");
    std::vector<TBulkWriteItem> changed = PrepareBulkWrite(d.reg, true, false);
    std::size_t toSend = 0;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const bool refused = d.sim.Controllers()[i].refusesWrites;
        EXPECT_EQ(!changed[i].Skip, refused || i == 1) << i;
        if (changed[i].Skip) EXPECT_EQ(changed[i].SkipText, "не менялась с последней записи"_w);
        toSend += !changed[i].Skip;
    }
    EXPECT_EQ(toSend, 6u);

    // A retry sends exactly the failed rows.
    std::vector<TBulkWriteItem> retry;
    for (std::size_t row : p.FailedRows()) retry.push_back(items[row]);
    const std::size_t writes = d.sim.Writes();
    // The five failed rows are resent; each refuses again, adding exactly five writes.
    TBulkWriteRun again(retry, 8, 0, 100, false);
    TBulkWriteProgress r = Drive(again, retry, limit);
    EXPECT_EQ(d.sim.Writes(), writes + 5);
    EXPECT_EQ(r.Count(TBulkWriteState::Refused), 5u);

    // Rollback: the documents held before the write go back, byte for byte, on the controller and on disk.
    std::vector<TBulkWriteItem> back = PrepareRollback(d.reg);
    // The five refused controllers never took the new document, so rollback skips them.
    std::size_t skipped = 0;
    for (const TBulkWriteItem& item : back) skipped += item.Skip;
    EXPECT_EQ(skipped, 5u);  // the refused ones were never changed on the controller
    TBulkWriteRun rollback(back, 8, 1, 100, false);
    TBulkWriteProgress b = Drive(rollback, back, limit);
    EXPECT_EQ(b.Count(TBulkWriteState::Accepted), std::size_t(kDistrict - 5));
    for (std::size_t i = 0; i < d.reg.size(); ++i) {
        EXPECT_EQ(d.sim.StoredDocument(i), original[i]) << i;
        // Refused controllers' folders still hold the edited file, so only the others are compared
        // on disk.
        if (!d.sim.Controllers()[i].refusesWrites) EXPECT_EQ(d.File(i), original[i]) << i;
    }
    const std::vector<THistoryVersion> versions = TConfigHistory(d.reg[0].Path).Versions();
    EXPECT_EQ(versions[0].Source, THistorySource::Write);
    EXPECT_EQ(versions[1].Source, THistorySource::Restore);
}

TEST(BulkWrite, ParsesTheFailureLimit) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t allowedOf200;
    };
    // A plain number is an absolute count and a percentage is taken of 200. "100%" allows all 200;
    // over 100%, a negative number, an empty text or trailing characters are rejected.
    for (const Case& c :
         {Case{"10%", true, 20}, Case{"0", true, 0}, Case{"3", true, 3}, Case{"100%", true, 200},
          Case{"101%", false, 0}, Case{"-1", false, 0}, Case{"", false, 0}, Case{"5x", false, 0}}) {
        TFailureLimit limit;
        EXPECT_EQ(ParseFailureLimit(c.text, limit), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(AllowedFailures(limit, 200), c.allowedOf200) << c.text;
    }
}

}  // namespace
