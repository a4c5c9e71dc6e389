// "Проверить все конфигурации ...": every controller's local mqtt.json
// checked, the rules across the register included; one row per controller
// with its counts and first finding. Opening a row (Enter or a double click)
// opens the configuration editor at that finding; the check then runs again.
#pragma once

#include <QDialog>
#include <vector>

#include "check/RegisterCheck.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class ZOREN_OBJECT_LIST;

class TFormCheckRegister final : public QDialog {
    Q_OBJECT
public:
    TFormCheckRegister(QWidget* owner, ZOREN_OBJECT_LIST& list);

    QLabel* LabelSummary;
    QTreeWidget* ListView1;  // controller, errors, warnings, notes, first finding
    QPushButton* ButtonClose;

    // Checks the register again and fills the table.
    void Refresh();
    // Opens the editor of the controller in this row at its first finding.
    void OpenRow(int row);
    const std::vector<TRegisterCheckRow>& Rows() const { return rows_; }

private:
    ZOREN_OBJECT_LIST& list_;
    std::vector<TRegisterCheckRow> rows_;
};

// The window over the register, modal to the owner.
void ShowRegisterCheck(QWidget* owner, ZOREN_OBJECT_LIST& list);
