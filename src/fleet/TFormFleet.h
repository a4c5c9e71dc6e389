// The progress window of an operation over many controllers: one row per
// controller with its state, an overall bar and counts, cancel, and a summary
// at the end. Shown without being modal; the network never runs on its thread.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "fleet/FleetProgress.h"
#include "registry/ZOREN_OBJECT.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TFleetRun;

class TFormFleet final : public QWidget {
    Q_OBJECT
public:
    // Starts the operation at once over copies of the controllers.
    TFormFleet(QWidget* owner, TFleetMode mode, std::vector<ZOREN_OBJECT> controllers, int maxConnections);
    ~TFormFleet() override;

    QTreeWidget* ListView1;  // №, name, address, state; sortable by each
    QProgressBar* ProgressBar1;
    QLabel* LabelCounts;
    QPushButton* ButtonCancel;  // "Отмена" while running, then "Закрыть"

    bool Running() const { return run_ != nullptr; }
    const TFleetProgress& Progress() const { return progress_; }

    // Cancels a running operation; closes the window after it.
    void ButtonCancelClick();
    // Takes the run's events into the table (the timer calls it).
    void TimerTick();

signals:
    // The operation has ended: every row finished or cancelled.
    void Ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowRow(std::size_t row);
    void End();

    TFleetProgress progress_;
    std::unique_ptr<TFleetRun> run_;
    std::vector<QTreeWidgetItem*> items_;
    QTimer* timer_;
};
