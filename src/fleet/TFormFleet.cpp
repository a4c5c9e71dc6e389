/*
 * Shows a fleet operation's progress in a non-modal window: a sortable table with one row per
 * controller, a bar, a counts line and a Cancel/Close button. The window owns the TFleetProgress
 * its rows read and a TFleetRun that works on its own thread. A 50 ms timer moves the run's events
 * into the progress and repaints the rows they touch. When the run is finished, End releases it,
 * cancels any rows never reported and shows the summary.
 */
#include "fleet/TFormFleet.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/WindowText.h"
#include "fleet/FleetRun.h"

namespace {

enum Column { ColNumber, ColName, ColAddress, ColState };

// Sorts by the row's number, name, address, or by state (then number).
class TFleetItem final : public QTreeWidgetItem {
public:
    // Reads the live row from the window's progress_ at each comparison, so sorting by state
    // follows changes.
    TFleetItem(const TFleetProgress& progress, std::size_t row) : progress_(progress), row_(row) {}
    bool operator<(const QTreeWidgetItem& other) const override {
        // The cast holds because the constructor puts only TFleetItem rows into this tree.
        const auto& o = static_cast<const TFleetItem&>(other);
        const TFleetRow& a = progress_.Rows()[row_];
        const TFleetRow& b = progress_.Rows()[o.row_];
        switch (treeWidget() ? treeWidget()->sortColumn() : ColNumber) {
            case ColName:
                if (a.name != b.name) return a.name < b.name;
                break;
            case ColAddress:
                if (a.address != b.address) return a.address < b.address;
                break;
            case ColState:
                // States compare by enum order, so Failed rows sort first and Done rows last.
                if (a.state != b.state) return a.state < b.state;
                break;
            default:
                break;
        }
        // Equal keys fall back to the row index, which keeps the order total and stable.
        return row_ < o.row_;
    }

private:
    const TFleetProgress& progress_;
    std::size_t row_;
};

}  // namespace

TFormFleet::TFormFleet(QWidget* owner, TFleetMode mode, std::vector<ZOREN_OBJECT> controllers,
                       int maxConnections)
    : QWidget(owner, Qt::Window), progress_(mode, controllers) {
    setObjectName(QStringLiteral("FormFleet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString(mode == TFleetMode::Read ? "Чтение всех конфигураций"_w : "Проверка связи"_w));
    setFont(TahomaFont(13));
    resize(820, 520);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels(
        {ToQString("№"_w), ToQString("Название"_w), ToQString("Адрес"_w), ToQString("Состояние"_w)});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(ColNumber, 50);
    ListView1->setColumnWidth(ColName, 180);
    ListView1->setColumnWidth(ColAddress, 140);
    ListView1->header()->setStretchLastSection(true);

    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < progress_.Total(); ++i) {
        // The item must be in items_ before ShowRow, which looks it up there.
        auto* item = new TFleetItem(progress_, i);
        item->setText(ColNumber, QString::number(i + 1) + QLatin1Char('.'));
        item->setText(ColName, ToQString(progress_.Rows()[i].name));
        item->setText(ColAddress, ToQString(progress_.Rows()[i].address));
        item->setTextAlignment(ColNumber, Qt::AlignRight | Qt::AlignVCenter);
        items_.push_back(item);
        rows.append(item);
        ShowRow(i);
    }
    ListView1->addTopLevelItems(rows);
    // Sorting is switched on only after all rows are added, so the table sorts once instead of on
    // every insertion.
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(ColNumber, Qt::AscendingOrder);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar counts exchanges that ran to their end; with no controllers its range is 0..0.
    ProgressBar1->setRange(0, static_cast<int>(progress_.Total()));
    ProgressBar1->setValue(0);
    LabelCounts = new QLabel(this);
    LabelCounts->setObjectName(QStringLiteral("LabelCounts"));
    LabelCounts->setText(ToQString(progress_.CountsText()));
    ButtonCancel = new QPushButton(ToQString("Отмена"_w), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setDefault(true);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormFleet::ButtonCancelClick);
    // Escape does what the button says: cancel while running, close after.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TFormFleet::ButtonCancelClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelCounts, 1);
    bottom->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(bottom);

    // The run starts only after every widget exists, because TimerTick writes to them.
    run_ = std::make_unique<TFleetRun>(mode, std::move(controllers), maxConnections);
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TFormFleet::TimerTick);
    timer_->start();
}

TFormFleet::~TFormFleet() = default;  // ~TFleetRun cancels and waits

void TFormFleet::ShowRow(std::size_t row) {
    QTreeWidgetItem* item = items_[row];
    const QString state = ToQString(progress_.StateText(row));
    item->setText(ColState, state);
    item->setToolTip(ColState, state);
    // A stored reply that is not a configuration stands out from the plain reads.
    // (An empty brush would draw no text at all: the role is cleared instead.)
    const TFleetRow& r = progress_.Rows()[row];
    if (r.state == TFleetState::Done && r.outcome.notDocument)
        item->setForeground(ColState, QBrush(QColor(176, 96, 0)));
    else
        item->setData(ColState, Qt::ForegroundRole, QVariant());
}

void TFormFleet::TimerTick() {
    // Once End has released the run, a late tick does nothing.
    if (!run_) return;
    std::vector<TFleetEvent> events = run_->TakeEvents();
    // Events are applied in the order they were pushed.
    for (TFleetEvent& e : events) {
        if (e.finished)
            progress_.Finished(e.row, std::move(e.outcome));
        else
            progress_.Started(e.row);
        ShowRow(e.row);
    }
    if (!events.empty()) {
        ProgressBar1->setValue(static_cast<int>(progress_.DoneCount()));
        LabelCounts->setText(ToQString(progress_.CountsText()));
    }
    // Finished needs the worker done and the queue empty, so ending here loses no report.
    if (run_->Finished()) End();
}

void TFormFleet::End() {
    // The timer stops first so that no tick reaches the released run.
    timer_->stop();
    run_.reset();
    // Rows never reported, such as exchanges that never started after a cancel, become Cancelled,
    // so every row shows a final state.
    progress_.CancelRest();
    for (std::size_t i = 0; i < items_.size(); ++i) ShowRow(i);
    // The share done: a cancelled run does not show a full bar.
    ProgressBar1->setValue(static_cast<int>(progress_.DoneCount()));
    LabelCounts->setText(ToQString(progress_.SummaryText()));
    ButtonCancel->setText(ToQString("Закрыть"_w));
    // Re-enabled because a cancel click disabled it; from now on it closes the window.
    ButtonCancel->setEnabled(true);
    emit Ended();
}

void TFormFleet::ButtonCancelClick() {
    // With no run left, the button acts as Close.
    if (!run_) {
        close();
        return;
    }
    // The worker ends within a second; the timer then takes the last events and
    // ends the run, so the window never waits for it here.
    run_->Cancel();
    // Disabled so the button cannot be pressed again while the worker winds down.
    ButtonCancel->setEnabled(false);
}

// Waits for the worker, then one TimerTick takes the last events. With the worker done and the
// queue empty, that tick calls End, so Ended is still emitted before the window is deleted on
// close.
void TFormFleet::closeEvent(QCloseEvent* event) {
    if (run_) {
        run_->Cancel();
        run_->Wait();
        TimerTick();
    }
    event->accept();
}
