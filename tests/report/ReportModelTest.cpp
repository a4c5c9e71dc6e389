// The report's content: each controller's register fields, its mqtt.json read
// into records of the report's own, the history's last accepted write, the
// check's findings and the publication record; on real folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/MAIN_DATA.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "report/ReportFixture.h"
#include "report/ReportModel.h"

namespace {

// TConfigHistory::NowMs is pointed at Clock, so history entries carry whatever time the test puts
// in g_clock.
long long g_clock = 0;
long long Clock() { return g_clock; }

TEST(ReportModelTest, ReadsTheDocumentIntoBrokerBuildingBlocksAndTopicsWithTheirCatalogueLines) {
    TReportControllers controllers;
    controllers.Add("Дом 12"_w, "d12", ReportFixture("commissioned.json"));
    MainData.Reset();
    // A marker in the global MainData that shows BuildReport reads into its own records and leaves
    // the windows' state untouched.
    MainData.host = "window's own";
    TReport report;
    ASSERT_TRUE(BuildReport(controllers.All(), report));
    // The windows' records are not the report's.
    EXPECT_EQ(MainData.host, "window's own");

    ASSERT_EQ(report.Controllers.size(), 1u);
    const TReportController& c = report.Controllers[0];
    EXPECT_EQ(c.Name, "Дом 12"_w);
    EXPECT_EQ(c.State, TReportDocumentState::Read);
    EXPECT_EQ(c.Broker.Host, "broker.district-7.local");
    // The broker fields come from the "mqtt" object of the commissioned fixture.
    EXPECT_EQ(c.Broker.Port, 8883);
    EXPECT_EQ(c.Broker.User, "zoren-d7");
    EXPECT_FALSE(c.Broker.Retain);
    EXPECT_FALSE(c.Broker.Buffering);
    EXPECT_EQ(c.Broker.WillMessage, "offline");
    ASSERT_TRUE(c.HasBuilding);
    EXPECT_EQ(c.Building.Id, "D7-12");
    EXPECT_EQ(c.Building.Port, 4001);

    // Blocks keep the document's order: ЗОРЕН-RF, then ВЕЛТ-С 3, then РУМЛ 5.
    ASSERT_EQ(c.Blocks.size(), 3u);
    EXPECT_EQ(c.Blocks[0].DisplayName, "ЗОРЕН-RF"_w);
    ASSERT_EQ(c.Blocks[0].Objects.size(), 1u);
    EXPECT_EQ(c.Blocks[0].Objects[0].DisplayName, "Контроллер MQTT"_w);
    ASSERT_EQ(c.Blocks[0].Objects[0].Topics.size(), 2u);
    // The catalogue line's Latin C after the dash stays as the catalogue has it.
    EXPECT_EQ(c.Blocks[0].Objects[0].Topics[0].Parameter, "1 - Cпособ подключения к серверу MQTT"_w);
    EXPECT_EQ(c.Blocks[0].Objects[0].Topics[1].Parameter, "4 - Уровень заряда АКБ %"_w);

    const TReportBlock& velt = c.Blocks[1];
    EXPECT_EQ(velt.DisplayName, "ВЕЛТ-С 3"_w);
    EXPECT_TRUE(velt.Debug);
    // Loops without a setting are left out; 7 is no setting the editor knows, so it is shown as a number.
    EXPECT_EQ(velt.Settings, Lines({"Шлейф 1: Активный пожарный (дымовой)"_w,
                                    "Шлейф 3: Нормально замкнутый"_w, "Шлейф 5: настройка 7"_w}));
    EXPECT_EQ(velt.Objects[0].DisplayName, "Пожарный извещатель температурный 2"_w);
    EXPECT_EQ(velt.Objects[0].Topics[1].Parameter, "9 - Температура встроенного датчика"_w);
    // R of -1 means the topic has no parameter number, so no catalogue line is looked up and
    // Parameter stays empty.
    EXPECT_EQ(velt.Objects[1].Topics[0].R, -1);
    EXPECT_EQ(velt.Objects[1].Topics[0].Parameter, "");

    const TReportBlock& ruml = c.Blocks[2];
    EXPECT_EQ(ruml.DisplayName, "РУМЛ 5"_w);
    // An accident setting reads as lift, accident number and quoted message, followed by the flag
    // and three numbers.
    EXPECT_EQ(ruml.Settings, Lines({"Лифт 2, авария 4: «Door open» (флаг 1; 15, 3, 0)"_w}));
    EXPECT_EQ(ruml.Objects[0].Topics[0].Parameter, "11 - MOD лифт 2"_w);
    // A parameter number the block's catalogue lacks has no line.
    EXPECT_EQ(ruml.Objects[0].Topics[1].R, 99);
    EXPECT_EQ(ruml.Objects[0].Topics[1].Parameter, "");
    // An object without topics stays in the list with an empty topic list.
    EXPECT_TRUE(ruml.Objects[1].Topics.empty());

    EXPECT_TRUE(c.Checked);
    // The loop setting 7 is what the check calls an error; the report carries it.
    EXPECT_TRUE(std::any_of(c.Findings.begin(), c.Findings.end(),
                            [](const TFinding& f) { return f.Rule == "loop-type-range"; }));
}

TEST(ReportModelTest, ControllersWithoutAUsableDocumentAreReportedWithTheReason) {
    TReportControllers controllers;
    // The five cases, in order: no folder (empty Path), a folder without mqtt.json, JSON with a
    // trailing comma, a block walk stopped by an object-valued "params", and an empty object.
    controllers.Add("Без папки"_w, "", "");
    controllers.Add("Не прочитан"_w, "none", "");
    controllers.Add("Сломан"_w, "broken", "{\"mqtt\": {\"host\": \"x\",}");
    // A "params" holding an object stops the walk there; the blocks before it stay.
    controllers.Add("Прерван"_w, "stopped",
                    R"({"buildings": [{"devices": [{"type": "SYS"}, {"type": "VELT", "params": {"type1": {}}},
                                                   {"type": "RUML"}]}]})");
    controllers.Add("Пустой"_w, "empty", "{}");
    TReport report;
    ASSERT_TRUE(BuildReport(controllers.All(), report));
    ASSERT_EQ(report.Controllers.size(), 5u);
    const auto& r = report.Controllers;

    EXPECT_EQ(r[0].State, TReportDocumentState::NoFolder);
    EXPECT_EQ(r[1].State, TReportDocumentState::NoFile);
    // A missing file has nothing to check. The unparsable document, by contrast, is checked, and
    // its findings hold errors.
    EXPECT_FALSE(r[1].Checked);
    EXPECT_EQ(r[2].State, TReportDocumentState::Invalid);
    EXPECT_FALSE(r[2].StateError.empty());
    EXPECT_TRUE(r[2].Checked);
    EXPECT_TRUE(HasErrors(r[2].Findings));
    EXPECT_EQ(r[3].State, TReportDocumentState::Read);
    // Only the SYS device ahead of VELT becomes a block; the RUML device after it is never
    // reached.
    EXPECT_EQ(r[3].Blocks.size(), 1u);
    // The reader's message is kept verbatim in BlocksError.
    EXPECT_EQ(r[3].BlocksError, "can't get string value from this element");
    // No "buildings": no building rather than the editor's reset values.
    EXPECT_FALSE(r[4].HasBuilding);
    EXPECT_TRUE(r[4].Blocks.empty());

    // Traced totals: Read is 2 (the stopped and the empty document), WithoutFile is 2 (no folder
    // plus no file) and Faulty is 1 (the broken JSON). None of the five has any history, so
    // NeverWritten and NotVerified are both 5.
    const TReportSummary s = SummarizeReport(report);
    EXPECT_EQ(s.Controllers, 5);
    EXPECT_EQ(s.Read, 2);
    EXPECT_EQ(s.WithoutFile, 2);
    EXPECT_EQ(s.Faulty, 1);
    EXPECT_EQ(s.NeverWritten, 5);
    // The broken document and the "params" object that ends the reading of blocks.
    EXPECT_EQ(s.WithErrors, 2);
    EXPECT_EQ(s.NotVerified, 5);
}

TEST(ReportModelTest, TheLastAcceptedWriteIsComparedWithTheFileAndARefusalAfterItIsShown) {
    TReportControllers controllers;
    const std::string document = ReportFixture("commissioned.json");
    // All three share one document. The first stays as written, the second's file changes
    // afterwards, and the third gets a refusal later.
    const ZOREN_OBJECT& same = controllers.Add("Записан"_w, "same", document);
    const ZOREN_OBJECT& changed = controllers.Add("Изменён"_w, "changed", document);
    const ZOREN_OBJECT& refused = controllers.Add("Отклонён"_w, "refused", document);
    TConfigHistory::NowMs = Clock;
    std::string error;
    // Each controller gets an accepted write at the same time T, which is 1'800'000'000'000.
    for (const ZOREN_OBJECT* c : {&same, &changed, &refused}) {
        g_clock = 1'800'000'000'000;
        ASSERT_TRUE(TConfigHistory(c->Path).Add(THistorySource::Write, document,
                                                "configuration is correct\r\n", true, error))
            << error;
    }
    // The third controller's refusal comes 60 000 ms later, so its RefusedWriteMs is T + 60 000 =
    // 1'800'000'060'000.
    g_clock += 60'000;
    ASSERT_TRUE(TConfigHistory(refused.Path).Add(THistorySource::Write, document, "error\r\n", false, error));
    // Older than the accepted one: says nothing about the current state.
    g_clock = 1'700'000'000'000;
    // This refusal is dated before the accepted write, so the first controller's RefusedWriteMs
    // stays 0.
    ASSERT_TRUE(TConfigHistory(same.Path).Add(THistorySource::Write, "{}", "error\r\n", false, error));
    // Clears the hook so nothing after this test reads g_clock.
    TConfigHistory::NowMs = nullptr;
    // A single trailing space makes the file differ from the accepted write, which is enough for
    // Differs.
    TempDir::WriteFile(changed.Path + "/mqtt.json", document + " ");

    TReport report;
    ASSERT_TRUE(BuildReport(controllers.All(), report));
    EXPECT_EQ(report.Controllers[0].Local, TReportLocalState::Same);
    EXPECT_EQ(report.Controllers[0].AcceptedWriteMs, 1'800'000'000'000);
    EXPECT_EQ(report.Controllers[0].RefusedWriteMs, 0);
    EXPECT_EQ(report.Controllers[1].Local, TReportLocalState::Differs);
    EXPECT_EQ(report.Controllers[2].Local, TReportLocalState::Same);
    EXPECT_EQ(report.Controllers[2].RefusedWriteMs, 1'800'000'060'000);
    const TReportSummary s = SummarizeReport(report);
    // Three accepted writes with one file changed since gives Written 2 and ChangedSinceWrite 1.
    EXPECT_EQ(s.Written, 2);
    EXPECT_EQ(s.ChangedSinceWrite, 1);
}

TEST(ReportModelTest, TheNewestPublicationRecordIsTakenAndProgressCanCancel) {
    TReportControllers controllers;
    const ZOREN_OBJECT& c = controllers.Add("Опубликован"_w, "pub", ReportFixture("commissioned.json"));
    controllers.Add("Второй"_w, "second", "{}");
    std::string error;
    // The first controller gets two records, at 1000 ms and at 2000 ms. The report must take the
    // 2000 ms record, with broker:8883.
    ASSERT_TRUE(
        StorePublicationRecord(c.Path, {1000, "", "broker:1883", 4, 2, {"LFT/2/MOD", "LFT/2/XYZ"}, ""}, error));
    ASSERT_TRUE(StorePublicationRecord(c.Path, {2000, "", "broker:8883", 4, 4, {}, ""}, error));

    TReport report;
    std::vector<int> seen;
    // The callback receives (done, total) after each controller. Encoding them as done*10+total
    // gives 12 and then 22 for the two controllers.
    ASSERT_TRUE(BuildReport(controllers.All(), report, [&](int done, int total) {
        seen.push_back(done * 10 + total);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<int>{12, 22}));
    ASSERT_TRUE(report.Controllers[0].HasPublication);
    EXPECT_EQ(report.Controllers[0].Publication.Broker, "broker:8883");
    const TReportSummary s = SummarizeReport(report);
    EXPECT_EQ(s.Published, 1);
    // One of the two controllers is published, and one counts as not verified.
    EXPECT_EQ(s.NotVerified, 1);

    // The callback returns false at its first call (done 1), so the build is cancelled and
    // BuildReport returns false.
    EXPECT_FALSE(BuildReport(controllers.All(), report, [](int done, int) { return done < 1; }));
}

}  // namespace
