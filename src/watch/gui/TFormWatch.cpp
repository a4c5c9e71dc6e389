/*
 * Dialog that connects to a controller's MQTT broker, feeds every received message into a
 * TTopicModel, and shows the model as a topic tree, a list of undeclared topics, a checklist of
 * the pairs the document declares, the will topic's state, and a detail pane with the history and
 * a plot for the selected topic. Restart builds the model, checklist rows, session and driver. The
 * session's message callback only adds to the model, and a 250 ms timer calls Repaint, which pulls
 * the changed topic positions from the model and updates the views. In verify mode, once every
 * pair is seen or missing, FinishVerification stores a publication record once and reports it.
 */
#include "watch/gui/TFormWatch.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "storage/AppSettings.h"
#include "watch/MqttSession.h"
#include "watch/PayloadText.h"
#include "watch/gui/TMqttQtDriver.h"

namespace {

// The views follow the model at this pace; a faster stream only changes the numbers shown.
constexpr int kRepaintMs = 250;
// The history table and the plot are rebuilt at most this often.
constexpr long long kDetailMs = 1000;
// Most characters of a payload shown in a table cell before it is cut with " ...".
constexpr int kShownPayloadMax = 200;
// The topic tree opens parent levels automatically only while it holds fewer items than this.
constexpr std::size_t kTreeOpenedMax = 500;

// Column indices of the checklist, in the order of its headers.
enum CheckColumn { ccBlock, ccObject, ccCode, ccMeaning, ccState, ccValue, ccTime };
// Column indices of the topic tree, in the order of its headers.
enum TopicColumn { tcLevel, tcValue, tcTime, tcCount, tcRetained, tcQos };

QString Utf8(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }
QString Bytes(std::string_view bytes) {
    // Payloads that are valid UTF-8 are shown as UTF-8, others go through ToQString.
    return IsValidUtf8(bytes) ? Utf8(bytes) : ToQString(bytes);
}

QString TimeText(long long ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// One line of a payload for a table cell.
QString ShortPayload(std::string_view payload) {
    // Up to four bytes per character are taken, so 200 characters survive decoding; e.g. an
    // 800-byte slice that decodes to 500 characters is cut to 200 plus " ...".
    QString text = Bytes(payload.substr(0, kShownPayloadMax * 4));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (text.size() > kShownPayloadMax) text = text.left(kShownPayloadMax) + QStringLiteral(" ...");
    return text;
}

QTreeWidget* MakeTree(QWidget* parent, const QStringList& headers, const char* name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderLabels(headers);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

}  // namespace

TFormWatch::TFormWatch(QWidget* owner, const ZOREN_OBJECT& controller, bool verify)
    : QDialog(owner), controller_(controller), verify_(verify) {
    setObjectName(QStringLiteral("FormWatch"));
    setWindowTitle((verify ? ToQString("Проверка публикации: "_w) : ToQString("Наблюдение за брокером: "_w)) +
                   ToQString(controller.Name));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    if (IniFile) settings_ = ReadWatchSettings(*IniFile, controller.Name);
    BuildWindow();
    connect(&repaint_, &QTimer::timeout, this, &TFormWatch::Repaint);
    repaint_.start(kRepaintMs);
    Restart();
}

TFormWatch::~TFormWatch() {
    // The timer is stopped first so Repaint cannot run during teardown. The driver was built on
    // *session_ and is deleted before the session is stopped.
    repaint_.stop();
    delete driver_;
    driver_ = nullptr;
    if (session_) session_->Stop();
}

void TFormWatch::BuildWindow() {
    resize(1240, 760);
    auto* root = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    EditBroker = new QLineEdit(this);
    EditBroker->setObjectName(QStringLiteral("EditBroker"));
    EditBroker->setText(ToQString(settings_.Broker));
    EditSubscription = new QLineEdit(this);
    EditSubscription->setObjectName(QStringLiteral("EditSubscription"));
    EditSubscription->setText(ToQString(settings_.Subscription));
    CheckTls = new QCheckBox(ToQString("TLS"_w), this);
    CheckTls->setObjectName(QStringLiteral("CheckTls"));
    CheckTls->setChecked(settings_.Tls);
    EditCaFile = new QLineEdit(this);
    EditCaFile->setObjectName(QStringLiteral("EditCaFile"));
    EditCaFile->setText(ToQString(settings_.CaFile));
    EditCaFile->setPlaceholderText(ToQString("сертификаты системы"_w));
    auto* buttonCa = new QPushButton(QStringLiteral("..."), this);
    buttonCa->setFixedWidth(32);
    connect(buttonCa, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, ToQString("Сертификат брокера"_w), EditCaFile->text(),
                                                          ToQString("Сертификаты (*.pem *.crt);;Все файлы (*)"_w));
        if (!file.isEmpty()) EditCaFile->setText(file);
    });
    SpinTimeout = new QSpinBox(this);
    SpinTimeout->setObjectName(QStringLiteral("SpinTimeout"));
    // Same range ReadWatchSettings accepts, so a saved value always fits the spin box.
    SpinTimeout->setRange(1, 86400);
    SpinTimeout->setValue(settings_.TimeoutS);
    SpinTimeout->setSuffix(ToQString(" с"_w));
    ButtonConnect = new QPushButton(ToQString("Подключить"_w), this);
    ButtonConnect->setObjectName(QStringLiteral("ButtonConnect"));
    ButtonConnect->setDefault(true);
    connect(ButtonConnect, &QPushButton::clicked, this, &TFormWatch::ConnectClick);
    auto label = [this](const char* utf8, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(utf8), this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label("&Брокер:", EditBroker), 0, 0);
    fields->addWidget(EditBroker, 0, 1);
    fields->addWidget(label("&Подписка:", EditSubscription), 0, 2);
    fields->addWidget(EditSubscription, 0, 3);
    fields->addWidget(label("&Ожидание:", SpinTimeout), 0, 4);
    fields->addWidget(SpinTimeout, 0, 5);
    fields->addWidget(CheckTls, 1, 0);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(EditCaFile);
    caRow->addWidget(buttonCa);
    fields->addLayout(caRow, 1, 1);
    fields->addWidget(ButtonConnect, 1, 5);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 2);
    root->addLayout(fields);

    LabelState = new QLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelWill = new QLabel(this);
    LabelWill->setObjectName(QStringLiteral("LabelWill"));
    LabelWill->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(LabelState);
    root->addWidget(LabelWill);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Tabs = new QTabWidget(splitter);
    Tabs->setObjectName(QStringLiteral("Tabs"));

    auto* checkPage = new QWidget(Tabs);
    auto* checkLayout = new QVBoxLayout(checkPage);
    checkLayout->setContentsMargins(2, 2, 2, 2);
    LabelSummary = new QLabel(checkPage);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    CheckList = MakeTree(checkPage,
                         {ToQString("Блок"_w), ToQString("Объект MQTT"_w), ToQString("Код"_w), ToQString("Параметр"_w),
                          ToQString("Состояние"_w), ToQString("Значение"_w), ToQString("Время"_w)},
                         "CheckList");
    CheckList->setRootIsDecorated(false);
    checkLayout->addWidget(LabelSummary);
    checkLayout->addWidget(CheckList);
    Tabs->addTab(checkPage, ToQString("Проверка"_w));

    TopicTree = MakeTree(Tabs,
                         {ToQString("Топик"_w), ToQString("Значение"_w), ToQString("Время"_w),
                          ToQString("Сообщений"_w), ToQString("Retained"_w), ToQString("QoS"_w)},
                         "TopicTree");
    TopicTree->setColumnWidth(tcLevel, 220);
    Tabs->addTab(TopicTree, ToQString("Топики"_w));

    auto* undeclaredPage = new QWidget(Tabs);
    auto* undeclaredLayout = new QVBoxLayout(undeclaredPage);
    undeclaredLayout->setContentsMargins(2, 2, 2, 2);
    UndeclaredList = MakeTree(undeclaredPage,
                              {ToQString("Топик"_w), ToQString("Значение"_w), ToQString("Время"_w),
                               ToQString("Retained"_w)},
                              "UndeclaredList");
    UndeclaredList->setRootIsDecorated(false);
    UndeclaredList->setColumnWidth(0, 280);
    ButtonClearRetained = new QPushButton(ToQString("Удалить retained ..."_w), undeclaredPage);
    ButtonClearRetained->setObjectName(QStringLiteral("ButtonClearRetained"));
    ButtonClearRetained->setToolTip(ToQString("Отправить пустые retained сообщения в необъявленные топики, "
                                              "оставшиеся от прежней конфигурации"_w));
    connect(ButtonClearRetained, &QPushButton::clicked, this, &TFormWatch::ClearRetainedClick);
    undeclaredLayout->addWidget(UndeclaredList);
    undeclaredLayout->addWidget(ButtonClearRetained, 0, Qt::AlignLeft);
    Tabs->addTab(undeclaredPage, ToQString("Необъявленные"_w));

    auto* detail = new QSplitter(Qt::Vertical, splitter);
    auto* top = new QWidget(detail);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    LabelTopic = new QLabel(ToQString("Выберите топик"_w), top);
    LabelTopic->setObjectName(QStringLiteral("LabelTopic"));
    LabelTopic->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PayloadView = new QPlainTextEdit(top);
    PayloadView->setObjectName(QStringLiteral("PayloadView"));
    PayloadView->setReadOnly(true);
    PayloadView->setMaximumBlockCount(2000);
    HistoryTable = new QTableWidget(0, 4, top);
    HistoryTable->setObjectName(QStringLiteral("HistoryTable"));
    HistoryTable->setHorizontalHeaderLabels(
        {ToQString("Время"_w), ToQString("Значение"_w), ToQString("Retained"_w), ToQString("QoS"_w)});
    HistoryTable->horizontalHeader()->setStretchLastSection(true);
    HistoryTable->verticalHeader()->setVisible(false);
    HistoryTable->verticalHeader()->setDefaultSectionSize(HistoryTable->fontMetrics().height() + 6);
    HistoryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistoryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ButtonExport = new QPushButton(ToQString("Экспорт CSV ..."_w), top);
    ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
    ButtonExport->setEnabled(false);
    connect(ButtonExport, &QPushButton::clicked, this, &TFormWatch::ExportClick);
    topLayout->addWidget(LabelTopic);
    topLayout->addWidget(PayloadView, 1);
    topLayout->addWidget(HistoryTable, 2);
    topLayout->addWidget(ButtonExport, 0, Qt::AlignLeft);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    series_ = new QLineSeries;
    chart_->addSeries(series_);
    axisTime_ = new QDateTimeAxis;
    axisTime_->setFormat(QStringLiteral("HH:mm:ss"));
    axisTime_->setTickCount(5);
    axisValue_ = new QValueAxis;
    chart_->addAxis(axisTime_, Qt::AlignBottom);
    chart_->addAxis(axisValue_, Qt::AlignLeft);
    series_->attachAxis(axisTime_);
    series_->attachAxis(axisValue_);
    chart_->setTitle(ToQString("Числовые значения топика"_w));
    ChartView = new QChartView(chart_, detail);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(180);
    detail->addWidget(top);
    detail->addWidget(ChartView);
    splitter->addWidget(Tabs);
    splitter->addWidget(detail);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({740, 480});
    root->addWidget(splitter, 1);

    auto* close = new QPushButton(ToQString("Закрыть"_w), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(close, 0, Qt::AlignRight);

    // Only items carrying a topic in UserRole select it. Checklist rows get one once their topic
    // has arrived, and tree levels only once RepaintTopic has painted them as a topic, so plain
    // intermediate levels do nothing.
    auto pick = [this](QTreeWidgetItem* item) {
        if (item && !item->data(0, Qt::UserRole).toString().isEmpty())
            SelectTopic(item->data(0, Qt::UserRole).toString().toStdString());
    };
    connect(TopicTree, &QTreeWidget::currentItemChanged, this, [pick](QTreeWidgetItem* item) { pick(item); });
    connect(UndeclaredList, &QTreeWidget::currentItemChanged, this, [pick](QTreeWidgetItem* item) { pick(item); });
    connect(CheckList, &QTreeWidget::currentItemChanged, this, [pick](QTreeWidgetItem* item) { pick(item); });
    // The checklist is what the window is opened for: arrow keys walk it at once.
    CheckList->setFocus();
}

void TFormWatch::ConnectClick() {
    // The fields become the settings for this and later windows; empty broker or subscription mean
    // the document's broker and the default subscription.
    settings_.Broker = FromQString(EditBroker->text().trimmed());
    settings_.Subscription = FromQString(EditSubscription->text().trimmed());
    settings_.Tls = CheckTls->isChecked();
    settings_.CaFile = FromQString(EditCaFile->text().trimmed());
    settings_.TimeoutS = SpinTimeout->value();
    // Saved with the rest of the settings by the main window, which alone knows whether
    // this run may write the settings file (a second window on the data folder may not).
    if (IniFile) WriteWatchSettings(*IniFile, controller_.Name, settings_);
    Restart();
}

void TFormWatch::Restart() {
    // The driver is deleted before the session it was built on is released.
    delete driver_;
    driver_ = nullptr;
    session_.reset();
    verifyDone_ = false;
    // Clearing the widgets deletes their items, so the maps of item pointers must be emptied too,
    // or TreeItem and RepaintTopic would reuse deleted items.
    TopicTree->clear();
    UndeclaredList->clear();
    CheckList->clear();
    treeItems_.clear();
    undeclaredItems_.clear();
    selected_.clear();
    series_->clear();
    HistoryTable->setRowCount(0);
    PayloadView->clear();
    ButtonExport->setEnabled(false);

    targetError_.clear();
    // On failure an empty model is still installed, so Repaint keeps working and shows an empty
    // checklist. There is no session, so verification never finishes.
    if (!LoadWatchTarget(controller_, settings_, "", "", target_, targetError_)) {
        model_ = std::make_unique<TTopicModel>(std::vector<TDeclaredPair>{}, std::string());
        LabelState->setText(ToQString(targetError_));
        return;
    }
    EditBroker->setPlaceholderText(ToQString(target_.Broker.Host + ":" + std::to_string(target_.Broker.Port)));
    EditSubscription->setPlaceholderText(ToQString(DefaultSubscription(target_.WillTopic)));
    model_ = std::make_unique<TTopicModel>(target_.Pairs, target_.WillTopic);
    // The checklist time-out is counted from now, so every pair starts as waiting.
    model_->StartChecklist(MqttNowMs(), target_.TimeoutS * 1000LL);
    // Rows are added in pair order, so checklist row i is pair i; RepaintChecklist relies on that.
    for (const TDeclaredPair& p : target_.Pairs) {
        auto* item = new QTreeWidgetItem(CheckList);
        item->setText(ccBlock, ToQString(p.BlockName));
        item->setText(ccObject, Bytes(p.Object));
        item->setText(ccCode, Bytes(p.Code));
        item->setText(ccMeaning, ToQString(p.Meaning));
    }
    for (int c = 0; c < CheckList->columnCount(); ++c) CheckList->resizeColumnToContents(c);
    CheckList->setColumnWidth(ccState, 120);
    CheckList->setColumnWidth(ccValue, 72);
    CheckList->setColumnWidth(ccMeaning, std::min(CheckList->columnWidth(ccMeaning), 240));

    TMqttOptions options;
    options.Subscriptions = {target_.Subscription};
    TMqttEvents events;
    // The callback only records the message; the views pick it up at the next Repaint.
    events.Message = [this](const TMqttMessage& m) {
        model_->Add(m.Topic, m.Payload, m.Retained, m.Qos, MqttNowMs());
    };
    events.State = [this](TMqttState, const std::string& text) { LabelState->setText(ToQString(text)); };
    session_ = std::make_unique<TMqttSession>(target_.Broker, options, events);
    driver_ = new TMqttQtDriver(*session_, this);
    std::string error;
    session_->Start(error);
    driver_->Refresh();
    // The rate counter restarts with the new session so the old session's messages are not
    // counted.
    rateMessages_ = 0;
    rateSinceMs_ = MqttNowMs();
    Repaint();
}

QTreeWidgetItem* TFormWatch::TreeItem(const std::string& topic) {
    // Items are created on demand per level. For "a/b/c" the recursion first creates top-level
    // "a", then "a/b" under it, then "c" under "a/b", each stored under its full path.
    if (const auto it = treeItems_.find(topic); it != treeItems_.end()) return it->second;
    const std::size_t slash = topic.rfind('/');
    QTreeWidgetItem* item;
    if (slash == std::string::npos) {
        item = new QTreeWidgetItem(TopicTree);
        item->setText(tcLevel, Bytes(topic));
    } else {
        item = new QTreeWidgetItem(TreeItem(topic.substr(0, slash)));
        item->setText(tcLevel, Bytes(topic.substr(slash + 1)));
        // A tree of a controller's few hundred topics is read best open; a whole broker's is opened by hand.
        if (treeItems_.size() < kTreeOpenedMax) item->parent()->setExpanded(true);
    }
    treeItems_.emplace(topic, item);
    return item;
}

// Paints one topic from the model into the tree and, for undeclared topics, into the undeclared
// list. A change to the selected topic only marks the detail pane for the throttled repaint.
void TFormWatch::RepaintTopic(int position) {
    const TTopicState& t = model_->Topic(position);
    QTreeWidgetItem* item = TreeItem(t.Topic);
    item->setData(tcLevel, Qt::UserRole, QString::fromStdString(t.Topic));
    item->setText(tcValue, ShortPayload(t.Last.Payload));
    item->setText(tcTime, TimeText(t.Last.TimeMs));
    item->setText(tcCount, QString::number(t.Count));
    item->setText(tcRetained, t.Last.Retained ? ToQString("да"_w) : QString());
    item->setText(tcQos, QString::number(t.Last.Qos));
    // A topic that matches no declared pair is undeclared, except the will topic, which
    // RepaintWill shows on its own.
    if (t.Pairs.empty() && t.Topic != model_->WillTopic()) {
        // The row is created once per model position and updated in place afterwards.
        QTreeWidgetItem*& row = undeclaredItems_[position];
        if (!row) {
            row = new QTreeWidgetItem(UndeclaredList);
            row->setText(0, Bytes(t.Topic));
            row->setData(0, Qt::UserRole, QString::fromStdString(t.Topic));
        }
        row->setText(1, ShortPayload(t.Last.Payload));
        row->setText(2, TimeText(t.Last.TimeMs));
        row->setText(3, t.Last.Retained ? ToQString("да"_w) : QString());
    }
    if (t.Topic == selected_) detailDirty_ = true;
}

void TFormWatch::RepaintChecklist() {
    const long long now = MqttNowMs();
    const QBrush seen(QColor(0xD8, 0xF0, 0xD8)), missing(QColor(0xF8, 0xD0, 0xD0)), waiting(QColor(0xFF, 0xF6, 0xD0));
    int seenCount = 0, missingCount = 0;
    // Bounded by both counts, so a checklist row and a pair always exist for i.
    for (int i = 0; i < CheckList->topLevelItemCount() && i < int(model_->Pairs().size()); ++i) {
        QTreeWidgetItem* item = CheckList->topLevelItem(i);
        const TPairState state = model_->PairState(i, now);
        const int topic = model_->PairTopic(i);
        QString text;
        const QBrush* brush = &waiting;
        if (state == TPairState::Seen) {
            ++seenCount;
            text = ToQString("пришёл"_w);
            brush = &seen;
            const TTopicState& t = model_->Topic(topic);
            item->setText(ccValue, ShortPayload(t.Last.Payload));
            item->setText(ccTime, TimeText(t.Last.TimeMs));
            item->setData(0, Qt::UserRole, QString::fromStdString(t.Topic));
            item->setToolTip(ccValue, Bytes(t.Topic));
        } else if (state == TPairState::Missing) {
            ++missingCount;
            text = ToQString("не пришёл за "_w) + QString::number(target_.TimeoutS) + ToQString(" с"_w);
            brush = &missing;
        } else {
            text = ToQString("ожидание"_w);
        }
        // Text and colours are set only when the state changes, so a repaint every 250 ms does not
        // recolour every column of every row.
        if (item->text(ccState) != text) {
            item->setText(ccState, text);
            for (int c = 0; c < CheckList->columnCount(); ++c) item->setBackground(c, *brush);
        }
    }
    // Example with 10 declared pairs: 7 seen and 2 missing gives "не пришли 2 из 10, ожидаются ещё
    // 1". 4 seen and none missing gives "пришли 4 из 10, ожидание ...".
    const int declared = int(model_->Pairs().size());
    QString summary;
    if (declared == 0)
        summary = ToQString("В конфигурации нет объявленных топиков"_w);
    else if (seenCount == declared)
        summary = ToQString("все "_w) + QString::number(declared) + ToQString(" топиков пришли"_w);
    else if (missingCount > 0)
        summary = ToQString("не пришли "_w) + QString::number(missingCount) + ToQString(" из "_w) +
                  QString::number(declared) + ToQString(", ожидаются ещё "_w) +
                  QString::number(declared - seenCount - missingCount);
    else
        summary = ToQString("пришли "_w) + QString::number(seenCount) + ToQString(" из "_w) + QString::number(declared) +
                  ToQString(", ожидание ..."_w);
    // When nothing is still waiting, e.g. 7 seen and 3 missing of 10, the count of pairs still
    // expected is dropped and the text becomes "не пришли 3 из 10".
    if (missingCount > 0 && seenCount + missingCount == declared)
        summary = ToQString("не пришли "_w) + QString::number(missingCount) + ToQString(" из "_w) +
                  QString::number(declared);
    LabelSummary->setText(summary);
    // Verification finishes once per Restart (verifyDone_). It needs a running session and at
    // least one declared pair, and waits until every pair is either seen or missing.
    if (verify_ && !verifyDone_ && session_ && declared > 0 &&
        (seenCount == declared || seenCount + missingCount == declared))
        FinishVerification();
}

void TFormWatch::RepaintWill() {
    if (target_.WillTopic.empty()) {
        LabelWill->setText(ToQString("Топик завещания в конфигурации не задан"_w));
        return;
    }
    QString text = ToQString("Завещание "_w) + Bytes(target_.WillTopic) + ": ";
    const int will = model_->Find(target_.WillTopic);
    if (will < 0) {
        text += ToQString("сообщений нет"_w);
    } else {
        const TTopicState& t = model_->Topic(will);
        // The last payload equal to the will message means the broker published the will, which
        // the label reports as the controller having disconnected.
        const bool isWill = t.Last.Payload == target_.WillMessage;
        text += (isWill ? ToQString("сообщение завещания «"_w) : ToQString("последнее сообщение «"_w)) +
                ShortPayload(t.Last.Payload) + ToQString("» в "_w) + TimeText(t.Last.TimeMs);
        if (isWill) text += ToQString(" - контроллер отключился от брокера"_w);
    }
    LabelWill->setText(text);
}

void TFormWatch::RepaintDetail() {
    const int position = model_->Find(selected_);
    if (position < 0) return;
    const TTopicState& t = model_->Topic(position);
    LabelTopic->setText(Bytes(t.Topic) + ToQString(" - сообщений: "_w) + QString::number(t.Count));
    const QString payload = Utf8(PayloadDisplayText(t.Last.Payload));
    if (PayloadView->toPlainText() != payload) PayloadView->setPlainText(payload);
    // history is read oldest first. The table walks it backwards so the newest message is the top
    // row, while the plot walks it forwards so point times rise.
    const std::vector<TTopicMessage> history = model_->History(position);
    HistoryTable->setUpdatesEnabled(false);
    HistoryTable->setRowCount(int(history.size()));
    QList<QPointF> points;
    double low = 0, high = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        // Newest first in the table.
        const TTopicMessage& m = history[history.size() - 1 - i];
        const int row = int(i);
        // Existing cells are reused, and new ones are created only for rows added by setRowCount.
        auto set = [&](int column, const QString& text) {
            QTableWidgetItem* cell = HistoryTable->item(row, column);
            if (!cell) HistoryTable->setItem(row, column, cell = new QTableWidgetItem);
            cell->setText(text);
        };
        set(0, TimeText(m.TimeMs));
        set(1, ShortPayload(m.Payload));
        set(2, m.Retained ? ToQString("да"_w) : QString());
        set(3, QString::number(m.Qos));
        double value = 0;
        // Only payloads PayloadNumber reads as numbers become points, and low and high track just
        // those points.
        if (PayloadNumber(history[i].Payload, value)) {
            if (points.isEmpty()) low = high = value;
            low = std::min(low, value);
            high = std::max(high, value);
            points.append(QPointF(double(history[i].TimeMs), value));
        }
    }
    HistoryTable->setUpdatesEnabled(true);
    ButtonExport->setEnabled(!history.empty());
    series_->replace(points);
    if (!points.isEmpty()) {
        // A 10% margin around the range: values 10..20 give 9..21. A constant 50 gives 45..55, and
        // a constant 0 gives -1..1 through the minimum margin of 1.
        const double margin = high > low ? (high - low) * 0.1 : std::max(1.0, std::fabs(high) * 0.1);
        axisValue_->setRange(low - margin, high + margin);
        const qint64 first = qint64(points.front().x()), last = qint64(points.back().x());
        // The time axis spans at least one second, so a single point or equal times still give a
        // usable range.
        axisTime_->setRange(QDateTime::fromMSecsSinceEpoch(first),
                            QDateTime::fromMSecsSinceEpoch(std::max(last, first + 1000)));
        chart_->setTitle(Bytes(t.Topic));
    } else {
        chart_->setTitle(ToQString("Значения топика не числа"_w));
    }
    detailPaintedMs_ = MqttNowMs();
    detailDirty_ = false;
}

void TFormWatch::Repaint() {
    if (!model_) return;
    bool checklistChanged = false;
    // TakeChanged returns the positions changed since the last call, so each change is painted
    // once. The tree's updates are suspended while a burst is painted.
    const std::vector<int> changed = model_->TakeChanged(checklistChanged);
    if (!changed.empty()) {
        TopicTree->setUpdatesEnabled(false);
        for (int position : changed) RepaintTopic(position);
        TopicTree->setUpdatesEnabled(true);
    }
    RepaintChecklist();
    RepaintWill();
    const long long now = MqttNowMs();
    // The rate is measured over windows of at least a second: 1200 messages in 1000 ms show 1200
    // per second.
    if (now - rateSinceMs_ >= 1000) {
        rate_ = double(model_->Messages() - rateMessages_) * 1000.0 / double(now - rateSinceMs_);
        rateMessages_ = model_->Messages();
        rateSinceMs_ = now;
    }
    if (session_) {
        QString state = ToQString(session_->StateText());
        state += ToQString("   сообщений: "_w) + QString::number(model_->Messages()) + ToQString(", топиков: "_w) +
                 QString::number(model_->TopicCount()) + ToQString(", в секунду: "_w) + QString::number(qRound(rate_));
        if (model_->Dropped() > 0)
            state += ToQString(", сверх предела топиков: "_w) + QString::number(model_->Dropped());
        LabelState->setText(state);
    }
    // The detail pane is rebuilt only when its topic changed and at most once per kDetailMs.
    if (detailDirty_ && now - detailPaintedMs_ >= kDetailMs) RepaintDetail();
}

void TFormWatch::SelectTopic(const std::string& topic) {
    if (topic == selected_) return;
    selected_ = topic;
    // A new selection is painted at once instead of waiting for the throttle.
    detailPaintedMs_ = 0;
    detailDirty_ = true;
    RepaintDetail();
}

double TFormWatch::TakeLongestTurnMs(double* cpuMs) {
    if (cpuMs) *cpuMs = 0;
    // Zero when no session is running.
    return driver_ ? driver_->TakeLongestTurnMs(cpuMs) : 0;
}

void TFormWatch::ClearRetainedClick() {
    std::vector<std::string> topics;
    // Only undeclared topics whose last message is retained and non-empty are offered. Publishing
    // an empty retained message removes a topic's retained message under MQTT.
    for (int position : model_->Undeclared())
        if (model_->Topic(position).Last.Retained && !model_->Topic(position).Last.Payload.empty())
            topics.push_back(model_->Topic(position).Topic);
    if (topics.empty()) {
        ShowInfoMessage(this, "Среди необъявленных топиков нет retained сообщений"_w, "Информация"_w);
        return;
    }
    std::string question = std::string("Удалить retained сообщения из "_w) + std::to_string(topics.size()) +
                           std::string(" необъявленных топиков?"_w);
    // The question lists the first 10 topics, converted to 1251 for the message box, and "..."
    // when there are more.
    for (std::size_t i = 0; i < topics.size() && i < 10; ++i) question += "\n" + Utf8ToCp1251(topics[i]);
    if (topics.size() > 10) question += "\n...";
    if (!AskConfirmation(this, question, "Подтверждение"_w)) return;
    std::string error;
    // Publishing stops at the first failure, which is reported.
    for (const std::string& topic : topics) {
        if (!session_ || !session_->Publish(topic, "", 1, true, error)) {
            ShowErrorMessage(this, error, "Ошибка"_w);
            break;
        }
    }
    if (driver_) driver_->Refresh();
}

bool TFormWatch::ExportHistory(const std::string& file, std::string& error) const {
    const int position = model_ ? model_->Find(selected_) : -1;
    if (position < 0) {
        error = "Топик не выбран"_w;
        return false;
    }
    // The selected topic's history is written as CSV, atomically, with owner-only permissions.
    return fs1251::WriteFileAtomic(file, HistoryCsv(model_->History(position)), error, 0600);
}

void TFormWatch::ExportClick() {
    std::string name = selected_;
    // Slashes cannot appear in a file name, so "plant/LFT/2/MOD" is offered as
    // "plant_LFT_2_MOD.csv".
    std::replace(name.begin(), name.end(), '/', '_');
    const QString file = QFileDialog::getSaveFileName(this, ToQString("Экспорт истории топика"_w),
                                                      Utf8(name) + QStringLiteral(".csv"),
                                                      ToQString("Файлы CSV (*.csv);;Все файлы (*)"_w));
    if (file.isEmpty()) return;
    std::string error;
    if (!ExportHistory(FromQString(file), error)) ShowErrorMessage(this, error, "Ошибка"_w);
}

void TFormWatch::FinishVerification() {
    // Set first so later repaints cannot finish verification again.
    verifyDone_ = true;
    std::string version;
    // The version is the first accepted Write entry in the history's order, and stays empty when
    // there is none.
    for (const THistoryVersion& v : TConfigHistory(controller_.Path).Versions()) {
        if (v.Source == THistorySource::Write && v.Accepted) {
            version = v.Name;
            break;
        }
    }
    const TPublicationRecord record = PublicationRecordOf(*model_, target_, version);
    std::string error;
    StorePublicationRecord(controller_.Path, record, error);
    // Said after this turn, so the checklist is painted behind the message.
    QTimer::singleShot(0, this, [this, record, error] {
        std::string text = PublicationSummary(record);
        if (!error.empty()) text += std::string("\n\nРезультат не сохранён в истории: "_w) + error;
        if (record.Missing.empty()) ShowInfoMessage(this, text, "Проверка публикации"_w);
        else ShowErrorMessage(this, text, "Проверка публикации"_w);
    });
}

void ShowBrokerWatch(QWidget* owner, const ZOREN_OBJECT& controller) {
    // Runs as a modal dialog in watch mode.
    TFormWatch form(owner, controller);
    form.exec();
}

void CheckPublication(QWidget* owner, const ZOREN_OBJECT& controller) {
    // Runs as a modal dialog in verify mode, which stores the publication record when the
    // checklist settles.
    TFormWatch form(owner, controller, true);
    form.exec();
}
