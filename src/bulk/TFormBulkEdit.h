// "Изменить во всех ...": one edit over many controllers' mqtt.json. "Просмотр"
// lists per controller whether it applies (with those it cannot apply to
// apart), the check's findings it adds or removes, and the selected rows'
// diffs in the compare view; "Применить" writes the files. Nothing is sent.
#pragma once

#include <QWidget>
#include <vector>

#include "bulk/BulkEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class TFormDiff;

class TFormBulkEdit final : public QWidget {
    Q_OBJECT
public:
    // all: the whole register; selected: the controllers of the table's selection.
    TFormBulkEdit(QWidget* owner, std::vector<ZOREN_OBJECT> all, std::vector<ZOREN_OBJECT> selected);
    ~TFormBulkEdit() override;

    QRadioButton* RadioAll;
    QRadioButton* RadioSelected;
    QComboBox* ComboOperation;  // "Изменить значение", "Удалить", "Переименовать"
    QLineEdit* EditPath;
    QLabel* LabelValue;
    QLineEdit* EditValue;
    QPushButton* ButtonPreview;
    QPushButton* ButtonApply;
    QPushButton* ButtonClose;
    QTreeWidget* ListView1;  // groups by state, one row per controller
    QLabel* LabelSummary;

    void ButtonPreviewClick();
    void ButtonApplyClick();
    // Shows the diffs of the selected rows that change (at most three).
    void ShowSelectedDiffs();
    const TBulkEditPlan& Plan() const { return plan_; }
    const std::vector<TFormDiff*>& Diffs() const { return diffs_; }

private:
    TJsonEdit EditFromFields() const;
    const std::vector<ZOREN_OBJECT>& Chosen() const;

    std::vector<ZOREN_OBJECT> all_, selected_;
    TBulkEditPlan plan_;
    bool planned_ = false;
    QWidget* diffArea_;
    QSplitter* diffSplitter_;
    std::vector<TFormDiff*> diffs_;
};
