// The broker watch window, offscreen, against a real mosquitto broker: the
// checklist going from waiting to seen and missing, the topic tree, the will,
// clearing a retained undeclared topic after the confirmation, a topic's
// history with its plot and CSV, reconnecting, and the verify mode's result.
#include <QAction>
#include <QChart>
#include <QLineEdit>
#include <QMenu>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>

#include "dialogs/WindowText.h"
#include "history/ConfigHistory.h"
#include "history/PublicationRecord.h"
#include "platform/Cp1251.h"
#include "support/MainWindowRun.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"
#include "watch/MosquittoBroker.h"
#include "watch/MqttSession.h"
#include "watch/gui/TFormWatch.h"

namespace {

// Writes a document pointing at the test broker's port, with the same three pairs as the client
// tests (MQT/CNN, MQT/BTR, LFT/2/MOD) in that order. The returned object refers to dir, so dir
// must outlive the form.
ZOREN_OBJECT Controller(const TempDir& dir, int port) {
    std::ofstream(dir / "mqtt.json") << R"({"mqtt":{"host":"127.0.0.1","port":)" << port
                                     << R"(,"willTopic":"zoren/7/status","willMessage":"offline"},
      "buildings":[{"devices":[
        {"type":"SYS","topics":{"MQT":{"CNN":{"r":1},"BTR":{"r":4}}}},
        {"type":"RUML","addr":7,"topics":{"LFT/2":{"MOD":{"r":11}}}}]}]})";
    ZOREN_OBJECT c;
    c.Name = "Дом 1"_w;
    c.Path = dir.Path();
    return c;
}

// Column 4 of a checklist row holds the pair's state text; column 3 holds its meaning and column 5
// its last payload.
QString State(const TFormWatch& form, int pair) { return form.CheckList->topLevelItem(pair)->text(4); }
// Widget texts are QStrings, so UTF-8 literals are converted before comparing.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// qWaitFor keeps processing Qt events while polling, so the form's session and timers keep running
// during the wait; the default is 10 s.
bool WaitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

}  // namespace

TEST(TFormWatch, ChecklistTreeWillHistoryAndRetainedClearing) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TempDir dir;
    // Three retained messages arrive as soon as the form subscribes: a declared pair, a left-over
    // undeclared topic and the will's offline message.
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "1", true));
    ASSERT_TRUE(broker.Publish("zoren/7/OLD/1/VAL", "left over", true));
    ASSERT_TRUE(broker.Publish("zoren/7/status", "offline", true));
    TFormWatch form(nullptr, Controller(dir, broker.Port()));
    form.show();
    // The 2 s timeout is set before ConnectClick so the checklist runs with it.
    form.SpinTimeout->setValue(2);
    form.ConnectClick();

    ASSERT_TRUE(WaitFor([&] { return State(form, 0) == U("пришёл"); })) << State(form, 0).toStdString();
    EXPECT_EQ(State(form, 1), U("ожидание"));
    EXPECT_EQ(form.CheckList->topLevelItem(0)->text(3), U("1 - Cпособ подключения к серверу MQTT"));
    EXPECT_EQ(form.CheckList->topLevelItem(0)->text(5), U("1"));
    // The missing text names the timeout in seconds.
    ASSERT_TRUE(WaitFor([&] { return State(form, 1) == U("не пришёл за 2 с"); }));
    EXPECT_EQ(form.LabelSummary->text(), U("не пришли 2 из 3"));
    // A pair that comes late still counts as seen.
    ASSERT_TRUE(broker.Publish("zoren/7/LFT/2/MOD", "{\"m\":2}"));
    ASSERT_TRUE(WaitFor([&] { return State(form, 2) == U("пришёл"); }));
    EXPECT_EQ(form.LabelSummary->text(), U("не пришли 1 из 3"));

    // The tree by levels; the will.
    ASSERT_EQ(form.TopicTree->topLevelItemCount(), 1);
    QTreeWidgetItem* zoren = form.TopicTree->topLevelItem(0);
    EXPECT_EQ(zoren->text(0), U("zoren"));
    EXPECT_EQ(zoren->child(0)->text(0), U("7"));
    // Only the start and end of the will label are checked, because its middle holds the arrival
    // time.
    EXPECT_TRUE(form.LabelWill->text().startsWith(U("Завещание zoren/7/status: сообщение завещания «offline» в ")))
        << form.LabelWill->text().toStdString();
    EXPECT_TRUE(form.LabelWill->text().endsWith(U(" - контроллер отключился от брокера")));

    // Undeclared, retained, cleared after "Да".
    ASSERT_EQ(form.UndeclaredList->topLevelItemCount(), 1);
    EXPECT_EQ(form.UndeclaredList->topLevelItem(0)->text(0), U("zoren/7/OLD/1/VAL"));
    // Column 3 shows that the undeclared topic is retained.
    EXPECT_EQ(form.UndeclaredList->topLevelItem(0)->text(3), U("да"));
    ModalAnswerer answerer;
    // Clicks the confirmation's "Да" button when ClearRetainedClick raises the dialog; Done shows
    // the dialog was answered.
    answerer.Then(ModalAnswerer::ClickButton(ToQString("Да"_w)));
    form.ClearRetainedClick();
    ASSERT_TRUE(answerer.Done());
    EXPECT_NE(answerer.Seen()[0].texts.join(U(" ")).indexOf(U("zoren/7/OLD/1/VAL")), -1);
    // The empty retained message comes back through the form's own subscription as the topic's
    // second message.
    ASSERT_TRUE(WaitFor([&] { return form.Model()->Topic(form.Model()->Find("zoren/7/OLD/1/VAL")).Count == 2; }));
    // Waits 1 s (-W 1) for one message (-C 1). A nonzero exit means nothing came, so no retained
    // message remains.
    const std::string probe = "mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker.Port()) +
                              " -t zoren/7/OLD/1/VAL -C 1 -W 1 >/dev/null 2>&1";
    EXPECT_NE(std::system(probe.c_str()), 0) << "no retained message is left";

    // A topic's history, plot and CSV.
    for (const char* v : {"20.5", "21", "x", "22.25"}) ASSERT_TRUE(broker.Publish("zoren/7/MQT/BTR", v));
    ASSERT_TRUE(WaitFor([&] {
        const int t = form.Model()->Find("zoren/7/MQT/BTR");
        return t >= 0 && form.Model()->Topic(t).Count == 4;
    }));
    form.SelectTopic("zoren/7/MQT/BTR");
    EXPECT_EQ(form.HistoryTable->rowCount(), 4);
    EXPECT_EQ(form.HistoryTable->item(0, 1)->text(), U("22.25")) << "newest first";
    auto* series = static_cast<QLineSeries*>(form.ChartView->chart()->series().at(0));
    // "x" is left out of the plot, leaving three points in oldest-first order, so the last is
    // 22.25.
    ASSERT_EQ(series->count(), 3) << "only the numbers are plotted";
    EXPECT_DOUBLE_EQ(series->at(2).y(), 22.25);
    std::string error;
    // The path is passed in CP1251.
    ASSERT_TRUE(form.ExportHistory(Utf8ToCp1251(dir / "btr.csv"), error)) << error;
    const std::string csv = TempDir::ReadFile(dir / "btr.csv");
    // A header line plus four rows.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
    // The row for 22.25 is not retained and carries QoS 1, in time,retained,qos,payload order.
    EXPECT_NE(csv.find(",0,1,22.25\r\n"), std::string::npos) << csv;
}

// No ConnectClick: the form connects when shown.
TEST(TFormWatch, BrokerGoneAndBackNothingLost) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TempDir dir;
    TFormWatch form(nullptr, Controller(dir, broker.Port()));
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Session()->State() == TMqttState::Connected; }));
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/CNN", "1"));
    ASSERT_TRUE(WaitFor([&] { return State(form, 0) == U("пришёл"); }));

    broker.Stop();
    // The state label shows the retry countdown while the broker is down.
    ASSERT_TRUE(WaitFor([&] { return form.LabelState->text().contains(U("повтор через")); }))
        << form.LabelState->text().toStdString();
    ASSERT_TRUE(broker.Start());
    // Up to 15 s for the retry pauses.
    ASSERT_TRUE(WaitFor([&] { return form.Session()->State() == TMqttState::Connected; }, 15000));
    ASSERT_TRUE(broker.Publish("zoren/7/MQT/BTR", "2"));
    ASSERT_TRUE(WaitFor([&] { return State(form, 1) == U("пришёл"); }));
    EXPECT_EQ(State(form, 0), U("пришёл")) << "what came before the broker went away stays";
    // One message before the outage and one after, with none repeated or lost.
    EXPECT_EQ(form.Model()->Messages(), 2);
}

TEST(TFormWatch, VerifyModeSaysTheResultAndKeepsItInTheHistory) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running());
    TempDir dir;
    for (const char* t : {"zoren/7/MQT/CNN", "zoren/7/MQT/BTR", "zoren/7/LFT/2/MOD"})
        ASSERT_TRUE(broker.Publish(t, "5", true));
    // The result goes beside the newest accepted write, not a refused one after it.
    const ZOREN_OBJECT controller = Controller(dir, broker.Port());
    // The accepted write is added first and its name taken at once. The refused write after it
    // becomes the newer version.
    TConfigHistory history(dir.Path());
    std::string error;
    ASSERT_TRUE(history.Add(THistorySource::Write, "{}", "ok", true, error)) << error;
    const std::string accepted = history.Versions().front().Name;
    ASSERT_TRUE(history.Add(THistorySource::Write, "{ }", "refused", false, error)) << error;
    ModalAnswerer answerer;
    // Answers the result message box with OK.
    answerer.Then(ModalAnswerer::ClickButton(U("OK")));
    // The third argument starts the verify mode, which checks the publication and reports it in a
    // message box.
    TFormWatch form(nullptr, controller, true);
    form.show();
    // Waits until the check is done and the message box has been answered.
    ASSERT_TRUE(WaitFor([&] { return form.VerificationDone() && !answerer.Seen().empty(); }));
    EXPECT_EQ(answerer.Seen()[0].caption, U("Проверка публикации"));
    EXPECT_TRUE(answerer.Seen()[0].texts.contains(U("все 3 топиков пришли"))) << answerer.Seen()[0].texts.join(U("|")).toStdString();
    TPublicationRecord record;
    ASSERT_TRUE(LastPublicationRecord(dir.Path(), record));
    EXPECT_EQ(record.Seen, 3);
    EXPECT_EQ(record.Broker, broker.Address());
    // The record sits beside the accepted version, even though a refused write came after it.
    EXPECT_EQ(record.VersionName, accepted);
}

namespace {

class WatchInMainWindow : public MainWindowRun {};

}  // namespace

TEST_F(WatchInMainWindow, CommandsSitInTheServiceMenuAndTheContextMenuAndSettingsAreKept) {
    // The object folder lies under the test home. Its document gives only a host, so the broker
    // defaults to port 1883.
    const std::string folder = Home().Path() + "/ZorEN_MQTT/Objects/dom1";
    std::filesystem::create_directories(folder);
    TempDir::WriteFile(folder + "/mqtt.json", R"({"mqtt":{"host":"10.1.1.1"}})");
    // The ini is written in CP1251 with CRLF line ends; Path points the object at the folder.
    WriteIni("[OBJECT0]\r\nName=" + Utf8ToCp1251("Дом 1") + "\r\nIp=127.0.0.1\r\nPath=" + Utf8ToCp1251(folder) +
             "\r\n");
    TFormZorenMain& w = Start();
    // One group of its own in "Сервис", and the same pair in the table's menu.
    const auto service = w.mService->actions();
    // Found by object name, then checked for a separator before it and the check command right
    // after it.
    const auto watch = std::find_if(service.begin(), service.end(), [](const QAction* a) {
        return a->objectName() == QStringLiteral("mWatchBroker");
    });
    ASSERT_NE(watch, service.end());
    ASSERT_NE(watch + 1, service.end());
    EXPECT_TRUE((*(watch - 1))->isSeparator());
    EXPECT_EQ((*watch)->text(), U("Наблюдать за брокером ..."));
    EXPECT_EQ((*(watch + 1))->text(), U("Проверить публикацию"));
    const auto popup = w.PopupMenu1->actions();
    // The context menu holds the same two actions in the same order.
    const auto pm = std::find_if(popup.begin(), popup.end(), [](const QAction* a) {
        return a->objectName() == QStringLiteral("mWatchBroker");
    });
    ASSERT_NE(pm, popup.end());
    ASSERT_NE(pm + 1, popup.end());
    EXPECT_EQ((*(pm + 1))->objectName(), QStringLiteral("mCheckPublication"));

    {
        // The form lives in its own block, so it is gone before Stop. The settings it used are
        // read back from the ini after the window stops.
        TFormWatch form(&w, *ObjectList.Get(0));
        EXPECT_EQ(form.EditBroker->placeholderText(), U("10.1.1.1:1883"));
        // A typed address overrides the document's host for the session and is kept with the
        // timeout.
        form.EditBroker->setText(U("127.0.0.1:1"));
        form.SpinTimeout->setValue(7);
        form.ConnectClick();
        EXPECT_EQ(form.Session()->Broker().Text(), "127.0.0.1:1");
    }
    Stop();
    // Read back under the controller's name, converted to CP1251 as it is stored.
    const TWatchSettings kept = ReadWatchSettings(*ReadIni(), Utf8ToCp1251("Дом 1"));
    EXPECT_EQ(kept.Broker, "127.0.0.1:1");
    EXPECT_EQ(kept.TimeoutS, 7);
}
