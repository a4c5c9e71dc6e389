// The register-wide check window.
#include "app/TFormCheckRegister.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/WindowText.h"
#include "editor/EditConfiguration.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// The first finding as the table shows it: the most severe, then the first in the text.
const TFinding* FirstFinding(const std::vector<TFinding>& findings) {
    // The smallest Severity value wins. The strict comparison keeps the earlier finding when two
    // are equal, and an empty list gives null.
    const TFinding* first = nullptr;
    for (const TFinding& f : findings)
        if (!first || f.Severity < first->Severity) first = &f;
    return first;
}

// A row with a Problem text is grey whatever its counts. Otherwise it is red for any error and
// amber for warnings only. A clean row gets an invalid colour, which the caller skips so the
// default text colour stays.
QColor SeverityColour(const TRegisterCheckRow& row) {
    if (!row.Problem.empty()) return QColor(120, 120, 120);
    if (row.Counts.Errors) return QColor(200, 0, 0);
    if (row.Counts.Warnings) return QColor(190, 110, 0);
    return QColor();
}

}  // namespace

TFormCheckRegister::TFormCheckRegister(QWidget* owner, ZOREN_OBJECT_LIST& list)
    : QDialog(owner), list_(list) {
    setObjectName(QStringLiteral("FormCheckRegister"));
    setWindowTitle(ToQString("Проверка всех конфигураций"_w));
    resize(980, 440);
    auto* layout = new QVBoxLayout(this);
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    layout->addWidget(LabelSummary);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({ToQString("Контроллер"_w), ToQString("Ошибок"_w),
                                ToQString("Предупреждений"_w), ToQString("Замечаний"_w),
                                ToQString("Первое замечание"_w)});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 170);
    // The errors, warnings and notes columns get 70, 125 and 95 pixels; the first-finding column
    // takes the rest as the stretched last section.
    for (int c = 1; c <= 3; ++c) ListView1->setColumnWidth(c, c == 1 ? 70 : c == 2 ? 125 : 95);
    layout->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonClose = new QPushButton(ToQString("Закрыть"_w), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(false);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    // itemActivated fires on Enter as well as on a double click. The row index matches rows_
    // because Refresh adds the items in the order of rows_.
    connect(ListView1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenRow(ListView1->indexOfTopLevelItem(item)); });
    // The table is filled once here, before exec shows the window.
    Refresh();
}

void TFormCheckRegister::Refresh() {
    // Keeps the index of the current row across the refill, or 0 when nothing is current. It is
    // clamped below: index 7 with 5 new rows selects row 4.
    const int current =
        ListView1->currentItem() ? ListView1->indexOfTopLevelItem(ListView1->currentItem()) : 0;
    // The whole register is checked again on every call, so the table reflects the register as it
    // is now, including edits made through OpenRow.
    rows_ = CheckRegister(list_);
    ListView1->clear();
    int withErrors = 0, withWarnings = 0, unread = 0;
    QList<QTreeWidgetItem*> items;
    for (const TRegisterCheckRow& row : rows_) {
        const TFinding* first = FirstFinding(row.Findings);
        QString what;
        // A Problem text outranks findings. A finding shows as its line, column and message, and a
        // row with neither says there are no errors.
        if (!row.Problem.empty())
            what = ToQString(row.Problem);
        else if (first)
            what = ToQString(std::string("строка "_w) + std::to_string(first->Line) +
                             std::string(", столбец "_w) + std::to_string(first->Column) + ": " +
                             first->Message);
        else
            what = ToQString("Ошибок нет"_w);
        auto* item = new QTreeWidgetItem({ToQString(row.Name), QString::number(row.Counts.Errors),
                                          QString::number(row.Counts.Warnings),
                                          QString::number(row.Counts.Notes), what});
        for (int c = 1; c <= 3; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(4, what);  // a long message is cut in the column
        if (const QColor colour = SeverityColour(row); colour.isValid()) item->setForeground(4, colour);
        items.append(item);
        // Rows with a Problem are counted on their own under "без файла". Errors and warnings
        // exclude each other: a controller with both counts only among those with errors.
        if (!row.Problem.empty()) ++unread;
        if (row.Counts.Errors)
            ++withErrors;
        else if (row.Counts.Warnings)
            ++withWarnings;
    }
    ListView1->addTopLevelItems(items);
    // With no rows nothing becomes current; otherwise the kept index is clamped to the last row.
    if (!items.isEmpty()) ListView1->setCurrentItem(items.value(std::min(current, int(items.size()) - 1)));
    LabelSummary->setText(ToQString(std::string("Контроллеров: "_w) + std::to_string(rows_.size()) +
                                    std::string(", с ошибками: "_w) + std::to_string(withErrors) +
                                    std::string(", с предупреждениями: "_w) + std::to_string(withWarnings) +
                                    std::string(", без файла: "_w) + std::to_string(unread)));
}

void TFormCheckRegister::OpenRow(int row) {
    // The index is checked against both the register and the last check's rows, since the two may
    // differ in size. The -1 of an unknown item is ignored.
    if (row < 0 || row >= list_.Count() || std::size_t(row) >= rows_.size()) return;
    const TFinding* first = FirstFinding(rows_[std::size_t(row)].Findings);
    EditConfigurationAt(this, *list_.Get(row), first ? int(first->Line) : 1, first ? int(first->Column) : 1);
    // The check runs again after the editor closes, keeping the same row index current.
    Refresh();
}

void ShowRegisterCheck(QWidget* owner, ZOREN_OBJECT_LIST& list) {
    // The window lives on the stack and exec blocks until it closes. It holds only a reference to
    // the register, which must outlive it.
    TFormCheckRegister form(owner, list);
    form.exec();
}
