// "Наблюдать за брокером ...": what arrives at the selected controller's broker
// against what its document declares. A thin window over the topic model: the
// session is served from this window's event loop and the views are repainted
// from the model at a fixed pace, however fast the messages come.
#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>

#include "registry/ZOREN_OBJECT.h"
#include "watch/PublicationCheck.h"

class QCheckBox;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QValueAxis;
class TMqttQtDriver;
class TMqttSession;

class TFormWatch final : public QDialog {
public:
    // verify: the window was opened by "Проверить публикацию"; when every pair has come or
    // the time-out has passed it keeps the result in the history and says it.
    TFormWatch(QWidget* owner, const ZOREN_OBJECT& controller, bool verify = false);
    ~TFormWatch() override;

    // Takes the settings from the fields, keeps them for the controller and connects anew,
    // the views emptied.
    void ConnectClick();
    // Empties every retained undeclared topic after the engineer's confirmation.
    void ClearRetainedClick();
    // The selected topic's history as CSV into a file (1251 path); false with the error text.
    bool ExportHistory(const std::string& file, std::string& error) const;
    // Repaints the views from the model now (otherwise it happens on the window's pace).
    void Repaint();
    // Shows one topic in the detail pane (its payload, history and plot).
    void SelectTopic(const std::string& topic);

    const TTopicModel* Model() const { return model_.get(); }
    const TMqttSession* Session() const { return session_.get(); }
    // The longest turn of serving the session since the last call, in milliseconds (wall
    // time; cpuMs, when given, the same in the thread's CPU time).
    double TakeLongestTurnMs(double* cpuMs = nullptr);
    // The verification's result once it has ended (verify mode).
    bool VerificationDone() const { return verifyDone_; }

    QLineEdit* EditBroker;
    QLineEdit* EditSubscription;
    QCheckBox* CheckTls;
    QLineEdit* EditCaFile;
    QSpinBox* SpinTimeout;
    QPushButton* ButtonConnect;
    QLabel* LabelState;
    QLabel* LabelWill;
    QLabel* LabelSummary;
    QTabWidget* Tabs;
    QTreeWidget* CheckList;
    QTreeWidget* TopicTree;
    QTreeWidget* UndeclaredList;
    QPushButton* ButtonClearRetained;
    QLabel* LabelTopic;
    QPlainTextEdit* PayloadView;
    QTableWidget* HistoryTable;
    QPushButton* ButtonExport;
    QChartView* ChartView;

private:
    void BuildWindow();
    void Restart();
    void RepaintTopic(int position);
    void RepaintChecklist();
    void RepaintDetail();
    void RepaintWill();
    void FinishVerification();
    void ExportClick();
    QTreeWidgetItem* TreeItem(const std::string& topic);

    ZOREN_OBJECT controller_;
    bool verify_ = false;
    bool verifyDone_ = false;
    TWatchSettings settings_;
    TWatchTarget target_;
    std::string targetError_;
    std::unique_ptr<TTopicModel> model_;
    std::unique_ptr<TMqttSession> session_;
    TMqttQtDriver* driver_ = nullptr;
    QTimer repaint_;
    std::unordered_map<std::string, QTreeWidgetItem*> treeItems_;
    std::unordered_map<int, QTreeWidgetItem*> undeclaredItems_;
    std::string selected_;
    bool detailDirty_ = false;
    long long detailPaintedMs_ = 0;
    long long rateMessages_ = 0, rateSinceMs_ = 0;
    double rate_ = 0;
    QChart* chart_ = nullptr;
    QLineSeries* series_ = nullptr;
    QDateTimeAxis* axisTime_ = nullptr;
    QValueAxis* axisValue_ = nullptr;
};

// "Наблюдать за брокером ...": the window for the controller, modal.
void ShowBrokerWatch(QWidget* owner, const ZOREN_OBJECT& controller);
// "Проверить публикацию": the window in verify mode; the result goes into the history
// beside the controller's newest write and is said in a message.
void CheckPublication(QWidget* owner, const ZOREN_OBJECT& controller);
