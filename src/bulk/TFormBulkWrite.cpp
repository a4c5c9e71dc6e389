/*
 * Runs a staged write of controller configurations and shows it row by row. ButtonStartClick,
 * ButtonRetryClick and ButtonRollbackClick all build a list of TBulkWriteItem and call Start,
 * which replaces items_ and progress_, fills the table and starts a TBulkWriteRun with a 50 ms
 * timer. TimerTick drains the run's events into progress_ and the rows, shows the pause after the
 * first stage and calls End once the run finishes; End records why it stopped and returns to the
 * idle state. run_ is non-null only while a run is going, whereas progress_ and items_ outlive it
 * so failed rows can be retried, accepted ones rolled back and the results saved as CSV. Started
 * and Ended are emitted around each run.
 */
#include "bulk/TFormBulkWrite.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bulk/BulkWriteRun.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "platform/FileSystem.h"

namespace {
// Column indexes of ListView1; there is one top-level row per item of the current run.
enum Column { ColNumber, ColName, ColAddress, ColState, ColReply };

// The reply in one line of the table; the tooltip keeps it whole.
QString OneLine(const std::string& text) {
    // Cuts at the first CR or LF; without one, find_first_of gives npos and the whole text stays:
    // "OK\r\nmore" shows as "OK".
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    return ToQString(line);
}
}  // namespace

TFormBulkWrite::TFormBulkWrite(QWidget* owner, std::vector<ZOREN_OBJECT> all,
                               std::vector<ZOREN_OBJECT> selected, int maxConnections)
    : QWidget(owner, Qt::Window),
      all_(std::move(all)),
      selected_(std::move(selected)),
      maxConnections_(maxConnections) {
    setObjectName(QStringLiteral("FormBulkWrite"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString("Запись всех конфигураций"_w));
    setFont(TahomaFont(13));
    resize(960, 600);

    RadioAll = new QRadioButton(ToQString("все контроллеры ("_w) + QString::number(all_.size()) + ")", this);
    RadioAll->setObjectName(QStringLiteral("RadioAll"));
    RadioSelected = new QRadioButton(ToQString("выбранный в таблице"_w), this);
    RadioSelected->setObjectName(QStringLiteral("RadioSelected"));
    RadioSelected->setEnabled(!selected_.empty());
    if (!selected_.empty())
        RadioSelected->setText(RadioSelected->text() + QStringLiteral(": ") +
                               ToQString(selected_.front().Name));
    RadioAll->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(RadioAll);
    group->addButton(RadioSelected);
    CheckOnlyChanged = new QCheckBox(ToQString("только изменённые с последней записи"_w), this);
    CheckOnlyChanged->setObjectName(QStringLiteral("CheckOnlyChanged"));
    SpinFirst = new QSpinBox(this);
    SpinFirst->setObjectName(QStringLiteral("SpinFirst"));
    // 0 shows the special text and means no separate first stage; the default of 1 pauses after
    // one controller.
    SpinFirst->setRange(0, 100000);
    SpinFirst->setValue(1);
    SpinFirst->setSpecialValueText(ToQString("без первого этапа"_w));
    // Threshold of failures at which the run stops; ThresholdGiven checks it before any run
    // starts.
    EditThreshold = new QLineEdit(QStringLiteral("10%"), this);
    EditThreshold->setObjectName(QStringLiteral("EditThreshold"));
    EditThreshold->setMaximumWidth(80);
    ButtonStart = new QPushButton(ToQString("Начать"_w), this);
    ButtonStart->setObjectName(QStringLiteral("ButtonStart"));
    ButtonStart->setDefault(true);

    auto* options = new QHBoxLayout;
    options->addWidget(RadioAll);
    options->addWidget(RadioSelected);
    options->addWidget(CheckOnlyChanged);
    options->addStretch(1);
    auto* stages = new QHBoxLayout;
    stages->addWidget(new QLabel(ToQString("Первый этап, контроллеров:"_w), this));
    stages->addWidget(SpinFirst);
    stages->addSpacing(16);
    stages->addWidget(new QLabel(ToQString("Порог отказов (число или %):"_w), this));
    stages->addWidget(EditThreshold);
    stages->addStretch(1);
    stages->addWidget(ButtonStart);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({ToQString("№"_w), ToQString("Название"_w), ToQString("Адрес"_w),
                                ToQString("Состояние"_w), ToQString("Ответ контроллера"_w)});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setColumnWidth(ColNumber, 50);
    ListView1->setColumnWidth(ColName, 170);
    ListView1->setColumnWidth(ColAddress, 140);
    ListView1->setColumnWidth(ColState, 100);
    ListView1->header()->setStretchLastSection(true);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    LabelCounts = new QLabel(this);
    LabelCounts->setObjectName(QStringLiteral("LabelCounts"));
    LabelCounts->setWordWrap(true);
    ButtonContinue = new QPushButton(ToQString("Продолжить"_w), this);
    ButtonContinue->setObjectName(QStringLiteral("ButtonContinue"));
    ButtonRetry = new QPushButton(ToQString("Повторить неудачные"_w), this);
    ButtonRetry->setObjectName(QStringLiteral("ButtonRetry"));
    ButtonRollback = new QPushButton(ToQString("Вернуть прежние"_w), this);
    ButtonRollback->setObjectName(QStringLiteral("ButtonRollback"));
    ButtonCsv = new QPushButton(ToQString("Сохранить CSV ..."_w), this);
    ButtonCsv->setObjectName(QStringLiteral("ButtonCsv"));
    ButtonCancel = new QPushButton(ToQString("Закрыть"_w), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Only Start is the default button, so Enter doesn't trigger cancel, retry or rollback.
    for (QPushButton* b : {ButtonContinue, ButtonRetry, ButtonRollback, ButtonCsv, ButtonCancel})
        b->setAutoDefault(false);
    connect(ButtonStart, &QPushButton::clicked, this, &TFormBulkWrite::ButtonStartClick);
    connect(ButtonContinue, &QPushButton::clicked, this, &TFormBulkWrite::ButtonContinueClick);
    connect(ButtonRetry, &QPushButton::clicked, this, &TFormBulkWrite::ButtonRetryClick);
    connect(ButtonRollback, &QPushButton::clicked, this, &TFormBulkWrite::ButtonRollbackClick);
    connect(ButtonCsv, &QPushButton::clicked, this, &TFormBulkWrite::ButtonCsvClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormBulkWrite::ButtonCancelClick);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &TFormBulkWrite::ButtonCancelClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelCounts, 1);
    for (QPushButton* b : {ButtonContinue, ButtonRetry, ButtonRollback, ButtonCsv, ButtonCancel})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(stages);
    layout->addWidget(ListView1, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(bottom);

    timer_ = new QTimer(this);
    // Events are collected from the run every 50 ms; the timer runs only while run_ exists.
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TFormBulkWrite::TimerTick);
    ShowIdle();
}

TFormBulkWrite::~TFormBulkWrite() = default;  // ~TBulkWriteRun cancels and waits

// Buttons for the state between runs: retry only when rows failed, rollback only when some were
// accepted, CSV once any run has produced rows.
void TFormBulkWrite::ShowIdle() {
    const bool have = progress_ != nullptr;
    ButtonContinue->setVisible(false);
    ButtonRetry->setEnabled(have && !progress_->FailedRows().empty());
    ButtonRollback->setEnabled(have && progress_->Count(TBulkWriteState::Accepted) > 0);
    ButtonCsv->setEnabled(have);
    ButtonStart->setEnabled(true);
    ButtonCancel->setText(ToQString("Закрыть"_w));
    ButtonCancel->setEnabled(true);
}

bool TFormBulkWrite::ThresholdGiven() {
    TFailureLimit limit;
    if (ParseFailureLimit(FromQString(EditThreshold->text().trimmed()), limit)) return true;
    ShowErrorMessage(this, "Порог отказов: число или доля в процентах, например 5 или 10%"_w, "Ошибка"_w);
    EditThreshold->setFocus();
    return false;
}

void TFormBulkWrite::ButtonStartClick() {
    // A second start is ignored while a run is going.
    if (run_ || !ThresholdGiven()) return;
    std::vector<TBulkWriteItem> items =
        PrepareBulkWrite(RadioSelected->isChecked() ? selected_ : all_, CheckOnlyChanged->isChecked(), false);
    std::size_t withErrors = 0;
    for (const TBulkWriteItem& item : items) withErrors += item.HasErrors;
    // Controllers whose documents have errors are written only if the user confirms; otherwise
    // their Skip flag stays as PrepareBulkWrite set it.
    if (withErrors > 0 && AskConfirmation(this,
                                          std::string("В документах "_w) + std::to_string(withErrors) +
                                              std::string(" контроллеров есть ошибки. Записать и их?"_w),
                                          "Подтверждение"_w)) {
        for (TBulkWriteItem& item : items)
            if (item.HasErrors) item.Skip = false;
    }
    Start(std::move(items));
}

void TFormBulkWrite::Start(std::vector<TBulkWriteItem> items) {
    TFailureLimit limit;
    // The result is not checked here because every caller has already passed ThresholdGiven.
    ParseFailureLimit(FromQString(EditThreshold->text().trimmed()), limit);
    items_ = std::move(items);
    // items_ and progress_ are replaced, so after a retry or rollback the table, later retries and
    // rollbacks cover only that run's rows.
    progress_ = std::make_unique<TBulkWriteProgress>(items_, limit);

    ListView1->clear();
    rows_.clear();
    QList<QTreeWidgetItem*> list;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setText(ColNumber, QString::number(i + 1) + QLatin1Char('.'));
        item->setTextAlignment(ColNumber, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(ColName, ToQString(progress_->Rows()[i].Name));
        item->setText(ColAddress, ToQString(progress_->Rows()[i].Address));
        // rows_ parallels items_ and progress_->Rows(): index i is the same controller in all
        // three.
        rows_.push_back(item);
        list.append(item);
    }
    ListView1->addTopLevelItems(list);
    for (std::size_t i = 0; i < rows_.size(); ++i) ShowRow(i);
    // The bar counts only the controllers chosen to be written, not skipped rows.
    ProgressBar1->setRange(0, int(progress_->Chosen()));
    ProgressBar1->setValue(0);
    LabelCounts->setText(ToQString(progress_->CountsText()));
    // With nothing to write no run is created and no Started or Ended is emitted; the rows stay
    // shown with the stop reason.
    if (progress_->Chosen() == 0) {
        progress_->SetStopReason(std::string("Нечего записывать"_w));
        LabelCounts->setText(ToQString(progress_->SummaryText()));
        ShowIdle();
        return;
    }

    for (QPushButton* b : {ButtonStart, ButtonRetry, ButtonRollback, ButtonCsv}) b->setEnabled(false);
    ButtonCancel->setText(ToQString("Отмена"_w));
    paused_ = false;
    emit Started();
    // The run gets the first-stage size from SpinFirst and the failure allowance from progress_,
    // and refers to items_, which must not change while it runs.
    run_ = std::make_unique<TBulkWriteRun>(items_, maxConnections_, std::size_t(SpinFirst->value()),
                                           progress_->Allowed(), true);
    timer_->start();
}

void TFormBulkWrite::ShowRow(std::size_t row) {
    const TBulkWriteRow& r = progress_->Rows()[row];
    QTreeWidgetItem* item = rows_[row];
    item->setText(ColState, ToQString(progress_->StateText(row)));
    item->setText(ColReply, OneLine(r.Text));
    item->setToolTip(ColReply, ToQString(r.Text));
    const bool bad = r.State == TBulkWriteState::Refused || r.State == TBulkWriteState::Failed;
    item->setForeground(ColState, bad ? QBrush(QColor(190, 0, 0)) : QBrush());
}

void TFormBulkWrite::TimerTick() {
    if (!run_) return;
    // Events are applied in the order taken, so a row's Started comes before its Finished.
    const std::vector<TBulkWriteEvent> events = run_->TakeEvents();
    for (const TBulkWriteEvent& e : events) {
        switch (e.What) {
            case TBulkWriteEvent::Kind::Started:
                progress_->Started(e.Row);
                ShowRow(e.Row);
                break;
            case TBulkWriteEvent::Kind::Finished:
                progress_->Finished(e.Row, e.Replied, e.Reply, e.Error, e.Seconds);
                ShowRow(e.Row);
                break;
            case TBulkWriteEvent::Kind::Paused:
                // The run waits after the first stage until Continue; paused_ shows the button and
                // adds the question to the counts.
                paused_ = true;
                ButtonContinue->setVisible(true);
                ButtonContinue->setFocus();
                break;
        }
    }
    if (!events.empty()) {
        // Finished rows are accepted ones plus failures, so the bar reaches the chosen count when
        // every chosen row has an outcome.
        ProgressBar1->setValue(int(progress_->Count(TBulkWriteState::Accepted) + progress_->FailureCount()));
        LabelCounts->setText(
            ToQString(progress_->CountsText() +
                      (paused_ ? std::string(". Первый этап завершён: продолжить?"_w) : std::string())));
    }
    // End is reached only through this check, also after a cancel.
    if (run_->Finished()) End();
}

void TFormBulkWrite::End() {
    timer_->stop();
    // The stop reason is read before EndRest and before run_ is reset, since it needs the run.
    run_->Wait();
    const std::string reason = BulkWriteStopReason(*run_, progress_->Allowed());
    // Rows the run never finished get their final state, which depends on whether it was
    // cancelled.
    progress_->EndRest(run_->Cancelled());
    run_.reset();
    paused_ = false;
    progress_->SetStopReason(reason);
    // Every row is redrawn, since EndRest can change rows that produced no event.
    for (std::size_t i = 0; i < rows_.size(); ++i) ShowRow(i);
    LabelCounts->setText(ToQString(progress_->SummaryText()));
    ShowIdle();
    emit Ended();
}

void TFormBulkWrite::ButtonContinueClick() {
    // Ignored unless a run is actually waiting at the pause.
    if (!run_ || !paused_) return;
    paused_ = false;
    ButtonContinue->setVisible(false);
    LabelCounts->setText(ToQString(progress_->CountsText()));
    run_->Continue();
}

void TFormBulkWrite::ButtonCancelClick() {
    if (!run_) {
        close();
        return;
    }
    // A cancel only asks the run to stop; TimerTick notices it finish and calls End, which puts
    // Close back.
    run_->Cancel();
    ButtonCancel->setEnabled(false);
    ButtonContinue->setVisible(false);
}

void TFormBulkWrite::ButtonRetryClick() {
    // Only rows listed as failed in the last run are written again, with their original items.
    if (run_ || !progress_ || !ThresholdGiven()) return;
    std::vector<TBulkWriteItem> retry;
    for (std::size_t row : progress_->FailedRows()) retry.push_back(items_[row]);
    if (!retry.empty()) Start(std::move(retry));
}

void TFormBulkWrite::ButtonRollbackClick() {
    if (run_ || !progress_ || !ThresholdGiven()) return;
    std::vector<ZOREN_OBJECT> accepted;
    // Rollback covers only controllers that accepted the configuration in the last run;
    // PrepareRollback builds their previous configurations as items.
    for (std::size_t row = 0; row < items_.size(); ++row)
        if (progress_->Rows()[row].State == TBulkWriteState::Accepted)
            accepted.push_back(items_[row].Controller);
    if (accepted.empty()) return;
    if (!AskConfirmation(this,
                         std::string("Вернуть "_w) + std::to_string(accepted.size()) +
                             std::string(" контроллерам конфигурации, которые были в них до этой записи?"_w),
                         "Подтверждение"_w))
        return;
    Start(PrepareRollback(accepted));
}

bool TFormBulkWrite::SaveCsv(const QString& file) {
    std::string error;
    // With no rows yet this fails too, showing the message with an empty error text.
    if (!progress_ || !fs1251::WriteFileAtomic(FromQString(file), progress_->Csv(), error)) {
        ShowErrorMessage(this, FromQString(file) + ": " + error, "Ошибка"_w);
        return false;
    }
    return true;
}

void TFormBulkWrite::ButtonCsvClick() {
    if (!progress_) return;
    const QString file =
        QFileDialog::getSaveFileName(this, ToQString("Сохранить результаты"_w),
                                     QStringLiteral("zoren-write.csv"), QStringLiteral("CSV (*.csv)"));
    // An empty name means the dialog was cancelled; nothing is written.
    if (!file.isEmpty()) SaveCsv(file);
}

void TFormBulkWrite::closeEvent(QCloseEvent* event) {
    // A run still going is cancelled and waited for before the window goes, and TimerTick then
    // takes the remaining events and, once the run reports finished, ends it so Ended is emitted.
    if (run_) {
        run_->Cancel();
        run_->Wait();
        TimerTick();
    }
    event->accept();
}
