// The per-controller results: the texts of the state column, the counts and
// the summary, and rows that finish once.
#include <gtest/gtest.h>

#include "fleet/FleetProgress.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/TFastIniFile.h"
#include "support/TempDir.h"

namespace {

// Builds n controllers named C0, C1 and so on. Only Name is set.
std::vector<ZOREN_OBJECT> Controllers(int n) {
    std::vector<ZOREN_OBJECT> list(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) list[std::size_t(i)].Name = "C" + std::to_string(i);
    return list;
}

// Fills TFleetOutcome in the order verdict, error, bytes, seconds. notDocument keeps its default.
TFleetOutcome Outcome(TFleetVerdict verdict, std::string error = {}, std::size_t bytes = 0,
                      double seconds = 0) {
    return {verdict, std::move(error), bytes, seconds};
}

// A Read shows the error text itself for each failure. A Check uses its own short wording and
// appends the duration, 0.126 s shown as 126 ms, for timeouts, 401 refusals and other statuses but
// not for a refused connection. A Failed check falls back to the error as given.
TEST(FleetProgress, StateTexts) {
    struct Case {
        TFleetMode mode;
        TFleetVerdict verdict;
        std::string error;
        std::string_view shown;
    };
    const std::string refusedText = "Failed to connect to 127.0.0.1 port 9: Couldn't connect to server";
    const Case cases[] = {
        {TFleetMode::Read, TFleetVerdict::Success, "", "прочитано, 2027 байт, 126 мс"_w},
        {TFleetMode::Check, TFleetVerdict::Success, "", "на связи, 126 мс"_w},
        // A read shows the single read's own words for every failure.
        {TFleetMode::Read, TFleetVerdict::Refused, refusedText, refusedText},
        {TFleetMode::Read, TFleetVerdict::Status, "HTTP/1.1 500 Internal Server Error",
         "HTTP/1.1 500 Internal Server Error"},
        {TFleetMode::Check, TFleetVerdict::Refused, refusedText, "соединение отклонено"_w},
        {TFleetMode::Check, TFleetVerdict::TimedOut, "Operation timed out", "нет ответа, 126 мс"_w},
        {TFleetMode::Check, TFleetVerdict::AuthRefused, "HTTP/1.1 401 Unauthorized",
         "доступ запрещён (401), 126 мс"_w},
        {TFleetMode::Check, TFleetVerdict::Status, "HTTP/1.1 500 Internal Server Error",
         "ответ HTTP/1.1 500 Internal Server Error, 126 мс"_w},
        {TFleetMode::Check, TFleetVerdict::Failed, "Recv failure: Connection reset by peer",
         "Recv failure: Connection reset by peer"},
        {TFleetMode::Check, TFleetVerdict::Cancelled, "", "отменено"_w},
    };
    for (const Case& c : cases) {
        // A fresh one-row progress per case: waiting, then connecting after Started, then the
        // verdict's text after Finished with 2027 bytes.
        TFleetProgress p(c.mode, Controllers(1));
        EXPECT_EQ(p.StateText(0), "ожидает"_w);
        p.Started(0);
        EXPECT_EQ(p.StateText(0), "соединение ..."_w);
        p.Finished(0, Outcome(c.verdict, c.error, 2027, 0.126));
        EXPECT_EQ(p.StateText(0), c.shown) << "verdict " << int(c.verdict) << " mode " << int(c.mode);
    }
}

// Rows 0, 3 and 1 finish, and CancelRest marks rows 2 and 4. This gives 2 read, 1 error and 2 not
// done out of 5.
TEST(FleetProgress, CountsAndSummaries) {
    TFleetProgress read(TFleetMode::Read, Controllers(5));
    read.Finished(0, Outcome(TFleetVerdict::Success));
    read.Finished(3, Outcome(TFleetVerdict::Refused, "x"));
    EXPECT_EQ(read.CountsText(), "Выполнено 2 из 5: успешно 1, ошибок 1"_w);
    read.Finished(1, Outcome(TFleetVerdict::Success));
    read.CancelRest();
    EXPECT_EQ(read.SummaryText(), "Отменено. Прочитано 2 из 5, ошибок: 1, не выполнено: 2"_w);
    EXPECT_EQ(read.StateText(4), "отменено"_w);

    TFleetProgress check(TFleetMode::Check, Controllers(2));
    check.Finished(0, Outcome(TFleetVerdict::Success));
    check.Finished(1, Outcome(TFleetVerdict::AuthRefused, "HTTP/1.1 401 Unauthorized"));
    // In the check summary, AuthRefused counts as a row with an error.
    EXPECT_EQ(check.SummaryText(), "На связи 1 из 2, с ошибкой: 1"_w);
}

// A stored reply that is not a configuration used to count as a plain read.
TEST(FleetProgress, AReplyThatIsNotADocumentIsCountedApart) {
    // A Success marked notDocument is counted apart from plain successes. Succeeded stays 1, while
    // DoneCount covers all three rows, the refused one included.
    TFleetProgress read(TFleetMode::Read, Controllers(3));
    read.Finished(0, Outcome(TFleetVerdict::Success, "", 31, 0.126));
    TFleetOutcome page = Outcome(TFleetVerdict::Success, "", 31, 0.126);
    page.notDocument = true;
    read.Finished(1, page);
    EXPECT_EQ(read.StateText(1), "прочитано, 31 байт, 126 мс, ответ не является документом конфигурации"_w);
    EXPECT_EQ(read.CountsText(), "Выполнено 2 из 3: успешно 1, не документ конфигурации 1, ошибок 0"_w);
    read.Finished(2, Outcome(TFleetVerdict::Refused, "x"));
    EXPECT_EQ(read.SummaryText(), "Прочитано 1 из 3, не документ конфигурации: 1, ошибок: 1"_w);
    EXPECT_EQ(read.Succeeded(), 1u);
    EXPECT_EQ(read.DoneCount(), 3u);
}

// After a cancel the bar used to stand at the whole register.
TEST(FleetProgress, TheShareDoneLeavesOutTheCancelledRows) {
    // FinishedCount counts all 10 rows. DoneCount leaves out row 2, finished as Cancelled, and the
    // seven rows marked by CancelRest, leaving 2.
    TFleetProgress p(TFleetMode::Check, Controllers(10));
    p.Finished(0, Outcome(TFleetVerdict::Success));
    p.Finished(1, Outcome(TFleetVerdict::Refused, "x"));
    p.Finished(2, Outcome(TFleetVerdict::Cancelled));
    p.CancelRest();
    EXPECT_EQ(p.FinishedCount(), 10u);
    EXPECT_EQ(p.DoneCount(), 2u);
}

// A report that comes after the row was cancelled (or a second one) must not count twice.
TEST(FleetProgress, ARowFinishesOnce) {
    // Row 0 was started but CancelRest marks it cancelled, so its later Success is ignored. Row 7
    // lies out of range and is ignored as well.
    TFleetProgress p(TFleetMode::Read, Controllers(2));
    p.Started(0);
    p.CancelRest();
    p.Finished(0, Outcome(TFleetVerdict::Success));
    p.Finished(7, Outcome(TFleetVerdict::Success));  // no such row
    EXPECT_EQ(p.Succeeded(), 0u);
    EXPECT_EQ(p.CancelledCount(), 2u);
    EXPECT_EQ(p.FinishedCount(), 2u);
}

// Anything below 1 ms, negatives included, gets one wording. Below a second, times are rounded to
// whole ms: 0.0126 gives 13. 0.9996 would round to 1000 ms, so it switches to seconds with two
// decimals and a decimal comma.
TEST(FleetProgress, Durations) {
    struct Case {
        double seconds;
        std::string_view shown;
    };
    const Case cases[] = {
        {-1, "менее 1 мс"_w}, {0.0001, "менее 1 мс"_w}, {0.0126, "13 мс"_w}, {0.9994, "999 мс"_w},
        {0.9996, "1,00 с"_w}, {12.345, "12,35 с"_w},  // 12.345 is stored a hair above
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsText(c.seconds), c.shown) << "seconds: " << c.seconds;
}

TEST(FleetProgress, ConnectionCapStaysWithinOneToSixtyFour) {
    // Values are clamped into 1..64: -5 and 0 become 1, and 65 and above become 64.
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {8, 8}, {64, 64}, {65, 64}, {100000, 64}};
    for (auto [configured, cap] : cases) EXPECT_EQ(FleetConnectionCap(configured), cap) << configured;

    // The settings file's key, as the window and zoren-cli both read it.
    EXPECT_EQ(FleetConnectionsSetting(nullptr), kFleetDefaultConnections);
    // In a folder of its own: the settings document may be saved when it goes.
    TempDir dir;
    TFastIniFile ini(dir.Path() + "/unused.ini", true);
    ini.WriteString("Other", "MaxConnections", "3");
    EXPECT_EQ(FleetConnectionsSetting(&ini), kFleetDefaultConnections) << "only section Fleet counts";
    // The file values go through the same clamp: "0" gives 1 and "500" gives 64.
    for (auto [text, cap] : {std::pair<const char*, int>{"3", 3}, {"0", 1}, {"500", 64}}) {
        ini.WriteString("Fleet", "MaxConnections", text);
        EXPECT_EQ(FleetConnectionsSetting(&ini), cap) << text;
    }
}

}  // namespace
