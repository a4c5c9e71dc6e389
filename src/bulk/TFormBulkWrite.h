// "Записать все конфигурации ...": the staged write in the whole-register
// progress window's manner. Choose the controllers and the stages, "Начать";
// a pause after the first stage ("Продолжить" / "Отмена"), the threshold, then
// "Повторить неудачные", "Вернуть прежние" and the rows as CSV.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "bulk/BulkWrite.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TBulkWriteRun;

class TFormBulkWrite final : public QWidget {
    Q_OBJECT
public:
    TFormBulkWrite(QWidget* owner, std::vector<ZOREN_OBJECT> all, std::vector<ZOREN_OBJECT> selected,
                   int maxConnections);
    ~TFormBulkWrite() override;

    QRadioButton* RadioAll;
    QRadioButton* RadioSelected;
    QCheckBox* CheckOnlyChanged;
    QSpinBox* SpinFirst;       // controllers of the first stage; 0: none
    QLineEdit* EditThreshold;  // "N" or "P%"
    QPushButton* ButtonStart;
    QTreeWidget* ListView1;  // №, name, address, state, the controller's reply
    QProgressBar* ProgressBar1;
    QLabel* LabelCounts;
    QPushButton* ButtonContinue;  // shown at the pause
    QPushButton* ButtonRetry;     // "Повторить неудачные"
    QPushButton* ButtonRollback;  // "Вернуть прежние"
    QPushButton* ButtonCsv;
    QPushButton* ButtonCancel;  // "Отмена" while running, then "Закрыть"

    bool Running() const { return run_ != nullptr; }
    bool Paused() const { return paused_; }
    const TBulkWriteProgress* Progress() const { return progress_.get(); }

    void ButtonStartClick();
    void ButtonContinueClick();
    void ButtonCancelClick();
    void ButtonRetryClick();
    void ButtonRollbackClick();
    void ButtonCsvClick();
    // Writes the rows as CSV to a file (UTF-8 path); false with a message shown.
    bool SaveCsv(const QString& file);
    void TimerTick();

signals:
    // A run has ended (the register may be unlocked).
    void Ended();
    // A run starts (the register is locked).
    void Started();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Start(std::vector<TBulkWriteItem> items);
    // Whether the threshold field reads; otherwise says so and focuses it.
    bool ThresholdGiven();
    void ShowRow(std::size_t row);
    void ShowIdle();
    void End();

    std::vector<ZOREN_OBJECT> all_, selected_;
    int maxConnections_;
    std::vector<TBulkWriteItem> items_;  // the run's rows, for retry and rollback
    std::unique_ptr<TBulkWriteProgress> progress_;
    std::unique_ptr<TBulkWriteRun> run_;
    std::vector<QTreeWidgetItem*> rows_;
    QTimer* timer_;
    bool paused_ = false;
};
