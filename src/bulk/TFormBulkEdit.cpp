/*
 * Builds one JSON edit (set, remove or rename at a path) from the form, previews it over the
 * chosen controllers and writes it on request. ButtonPreviewClick turns the fields into a
 * TJsonEdit, gets a TBulkEditPlan from PlanBulkEdit and fills the tree with one bold group row per
 * state and one child row per controller. Each child row stores its index into plan_.Items, and
 * ShowSelectedDiffs uses that index to show before/after views for up to three selected rows that
 * change. ButtonApplyClick hands the same plan to ApplyBulkEdit, so the files written are exactly
 * the ones previewed; any change to a field disables Apply until the next preview.
 */
#include "bulk/TFormBulkEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "exchange/ConfigExchange.h"
#include "history/TFormDiff.h"

namespace {

// Column indexes of ListView1; group rows span all columns and keep their text in ColNumber.
enum Column { ColNumber, ColName, ColResult, ColCheck };
// Item data role under ColNumber holding the row's index into plan_.Items, or -1 for a group row.
constexpr int kRowRole = Qt::UserRole + 1;
// At most this many diff views are built, however many rows are selected.
constexpr std::size_t kDiffsShown = 3;

// The groups in the order listed: what changes first, what cannot be edited last.
constexpr TBulkEditState kGroups[] = {TBulkEditState::Changes, TBulkEditState::Unchanged,
                                      TBulkEditState::NoFile, TBulkEditState::Broken, TBulkEditState::Failed};

// Heading text for one group of the preview; the value after the switch covers a state outside the
// listed enumerators.
std::string GroupTitle(TBulkEditState state) {
    switch (state) {
        case TBulkEditState::Changes:
            return std::string("Изменятся"_w);
        case TBulkEditState::Unchanged:
            return std::string("Уже имеют это значение"_w);
        case TBulkEditState::NoFile:
            return std::string("Нет файла конфигурации"_w);
        case TBulkEditState::Broken:
            return std::string("Документ не разбирается"_w);
        case TBulkEditState::Failed:
            return std::string("Изменение неприменимо"_w);
    }
    return {};
}

// Joins the findings that appear and disappear into one cell, added first: Added {A} and Removed
// {B} give "+ A; - B", and no findings give an empty cell.
std::string FindingsText(const TBulkEditItem& item) {
    std::string text;
    for (const TFinding& f : item.Added) text += (text.empty() ? "" : "; ") + std::string("+ "_w) + f.Message;
    for (const TFinding& f : item.Removed)
        text += (text.empty() ? "" : "; ") + std::string("- "_w) + f.Message;
    return text;
}

}  // namespace

// Creates a top-level window that deletes itself when closed; all and selected are kept by value
// for the whole life of the window.
TFormBulkEdit::TFormBulkEdit(QWidget* owner, std::vector<ZOREN_OBJECT> all,
                             std::vector<ZOREN_OBJECT> selected)
    : QWidget(owner, Qt::Window), all_(std::move(all)), selected_(std::move(selected)) {
    setObjectName(QStringLiteral("FormBulkEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString("Изменить во всех"_w));
    setFont(TahomaFont(13));
    resize(1240, 700);

    RadioAll =
        new QRadioButton(ToQString("все контроллеры реестра ("_w) + QString::number(all_.size()) + ")", this);
    RadioAll->setObjectName(QStringLiteral("RadioAll"));
    RadioSelected = new QRadioButton(ToQString("выбранный в таблице"_w), this);
    RadioSelected->setObjectName(QStringLiteral("RadioSelected"));
    // Choosing only the selection makes sense only when the table had one; its label then names
    // the first selected controller.
    RadioSelected->setEnabled(!selected_.empty());
    if (!selected_.empty())
        RadioSelected->setText(RadioSelected->text() + QStringLiteral(": ") +
                               ToQString(selected_.front().Name));
    RadioAll->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(RadioAll);
    group->addButton(RadioSelected);

    ComboOperation = new QComboBox(this);
    ComboOperation->setObjectName(QStringLiteral("ComboOperation"));
    ComboOperation->addItems(
        {ToQString("Изменить значение"_w), ToQString("Удалить"_w), ToQString("Переименовать"_w)});
    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setPlaceholderText(QStringLiteral("mqtt/host"));
    LabelValue = new QLabel(ToQString("Значение (JSON):"_w), this);
    EditValue = new QLineEdit(this);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    EditValue->setPlaceholderText(
        ToQString("\"zoren/{MqttId}/status\", 1883, true; в значении {Name} {Ip} {MqttId} {MqttIndex}"_w));
    // The combo's index picks the operation: index 2 relabels the value field for a new name, and
    // index 1 disables it because a removal takes no value.
    connect(ComboOperation, &QComboBox::currentIndexChanged, this, [this](int index) {
        LabelValue->setText(ToQString(index == 2 ? "Новое имя:"_w : "Значение (JSON):"_w));
        EditValue->setEnabled(index != 1);
    });

    auto* form = new QGridLayout;
    auto* which = new QHBoxLayout;
    which->addWidget(RadioAll);
    which->addWidget(RadioSelected);
    which->addStretch(1);
    form->addWidget(new QLabel(ToQString("Контроллеры:"_w), this), 0, 0);
    form->addLayout(which, 0, 1);
    form->addWidget(new QLabel(ToQString("Действие:"_w), this), 1, 0);
    form->addWidget(ComboOperation, 1, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(ToQString("Путь:"_w), this), 2, 0);
    form->addWidget(EditPath, 2, 1);
    form->addWidget(LabelValue, 3, 0);
    form->addWidget(EditValue, 3, 1);
    form->setColumnStretch(1, 1);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels({ToQString("№"_w), ToQString("Название"_w), ToQString("Результат"_w),
                                ToQString("Проверка: появится (+) / исчезнет (-)"_w)});
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    ListView1->setColumnWidth(ColNumber, 70);
    ListView1->setColumnWidth(ColName, 140);
    ListView1->setColumnWidth(ColResult, 130);
    ListView1->header()->setStretchLastSection(true);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFormBulkEdit::ShowSelectedDiffs);

    // diffArea_ holds a vertical splitter into which ShowSelectedDiffs puts the views it builds,
    // one above the other.
    diffArea_ = new QWidget(this);
    auto* diffLayout = new QVBoxLayout(diffArea_);
    diffLayout->setContentsMargins(0, 0, 0, 0);
    diffSplitter_ = new QSplitter(Qt::Vertical, diffArea_);
    diffLayout->addWidget(diffSplitter_);
    // The list beside the diffs: each diff keeps the window's full height to share.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(ListView1);
    split->addWidget(diffArea_);
    split->setSizes({500, 740});

    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    ButtonPreview = new QPushButton(ToQString("Просмотр"_w), this);
    ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
    ButtonPreview->setDefault(true);
    ButtonApply = new QPushButton(ToQString("Применить"_w), this);
    ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
    ButtonApply->setEnabled(false);
    ButtonClose = new QPushButton(ToQString("Закрыть"_w), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    connect(ButtonPreview, &QPushButton::clicked, this, &TFormBulkEdit::ButtonPreviewClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TFormBulkEdit::ButtonApplyClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // A field edited after the preview makes the preview stale.
    for (QLineEdit* e : {EditPath, EditValue})
        connect(e, &QLineEdit::textEdited, this, [this] { ButtonApply->setEnabled(false); });
    connect(ComboOperation, &QComboBox::currentIndexChanged, this,
            [this] { ButtonApply->setEnabled(false); });
    connect(group, &QButtonGroup::buttonClicked, this, [this] { ButtonApply->setEnabled(false); });
    // Enter in either field previews instead of applying, so writing always takes a separate
    // click.
    connect(EditPath, &QLineEdit::returnPressed, this, &TFormBulkEdit::ButtonPreviewClick);
    connect(EditValue, &QLineEdit::returnPressed, this, &TFormBulkEdit::ButtonPreviewClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelSummary, 1);
    for (QPushButton* b : {ButtonPreview, ButtonApply, ButtonClose}) bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
}

TFormBulkEdit::~TFormBulkEdit() = default;

// The list the plan's item rows index into; it follows the radio button at each call, so it must
// match the one the plan was made from.
const std::vector<ZOREN_OBJECT>& TFormBulkEdit::Chosen() const {
    return RadioSelected->isChecked() ? selected_ : all_;
}

// The combo's index is cast to TJsonEditOp, so the combo's items must stay in the enum's order.
// Only the path and a new name are trimmed; a JSON value is kept as typed.
TJsonEdit TFormBulkEdit::EditFromFields() const {
    TJsonEdit edit;
    edit.Op = TJsonEditOp(ComboOperation->currentIndex());
    edit.Path = FromQString(EditPath->text().trimmed());
    if (edit.Op != TJsonEditOp::Remove) edit.Value = FromQString(EditValue->text());
    if (edit.Op == TJsonEditOp::Rename) edit.Value = FromQString(EditValue->text().trimmed());
    return edit;
}

void TFormBulkEdit::ButtonPreviewClick() {
    const TJsonEdit edit = EditFromFields();
    // An empty path stops here, before any plan is made, and leaves the previous preview and Apply
    // state as they were.
    if (edit.Path.empty()) {
        ShowErrorMessage(this, "Не задан путь"_w, "Ошибка"_w);
        EditPath->setFocus();
        return;
    }
    // A value that is no JSON fails alike in every document: said once, here.
    if (edit.Op == TJsonEditOp::Set) {
        // The value is checked once on an empty object with its placeholders expanded against an
        // empty argument, so a bad value is reported once instead of failing in every row.
        const TJsonEditResult probe =
            ApplyJsonEdit("{}", {TJsonEditOp::Set, "x", ExpandValueTemplate(edit.Value, {})});
        if (!probe.Ok) {
            ShowErrorMessage(this, "Значение не является JSON: текст заключите в кавычки"_w, "Ошибка"_w);
            EditValue->setFocus();
            return;
        }
    }
    // The plan stays in plan_ after preview; Apply, the diffs and the tree row indexes all refer
    // to it.
    plan_ = PlanBulkEdit(Chosen(), edit);
    planned_ = true;

    // Repainting is held off while the tree is rebuilt, so it isn't redrawn for each inserted row.
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    const std::vector<ZOREN_OBJECT>& chosen = Chosen();
    QTreeWidgetItem* firstChange = nullptr;
    for (TBulkEditState state : kGroups) {
        const std::size_t count = plan_.Count(state);
        // Empty groups get no heading, so the tree lists only states that occur.
        if (count == 0) continue;
        auto* head = new QTreeWidgetItem(ListView1);
        head->setText(ColNumber,
                      ToQString(GroupTitle(state)) + QStringLiteral(" (") + QString::number(count) + ")");
        head->setFirstColumnSpanned(true);
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        head->setData(ColNumber, kRowRole, -1);
        QList<QTreeWidgetItem*> rows;
        for (const TBulkEditItem& item : plan_.Items) {
            if (item.State != state) continue;
            auto* row = new QTreeWidgetItem;
            // The row keeps its position in plan_.Items, found from the element's address, rather
            // than item.Row, which indexes the controller list.
            row->setData(ColNumber, kRowRole, qlonglong(&item - plan_.Items.data()));
            row->setText(ColNumber, QString::number(item.Row + 1) + QLatin1Char('.'));
            row->setText(ColName, ToQString(chosen[item.Row].Name));
            // A row's own error, when present, replaces the generic text of its state.
            const std::string result = item.Error.empty() ? BulkEditStateText(item.State) : item.Error;
            row->setText(ColResult, ToQString(result));
            row->setToolTip(ColResult, ToQString(result));
            const QString findings = ToQString(FindingsText(item));
            row->setText(ColCheck, findings);
            row->setToolTip(ColCheck, findings);
            rows.append(row);
        }
        head->addChildren(rows);
        head->setExpanded(true);
        if (state == TBulkEditState::Changes && !rows.isEmpty()) firstChange = rows.first();
    }
    ListView1->setUpdatesEnabled(true);
    // Making the first changing row current selects it, which shows its diff without a click.
    if (firstChange) ListView1->setCurrentItem(firstChange);
    // Called directly as well, so the views of an earlier preview are dropped even when no row
    // changes and nothing is made current.
    ShowSelectedDiffs();

    const std::size_t changes = plan_.Count(TBulkEditState::Changes);
    std::string summary = DescribeJsonEdit(edit) + ": " + std::string("изменится "_w) +
                          std::to_string(changes) + std::string(" из "_w) +
                          std::to_string(plan_.Items.size());
    // Everything neither changed nor unchanged counts as not applicable: with 10 items, 6 changes
    // and 3 unchanged, apart is 1 and the summary ends ", неприменимо: 1".
    const std::size_t apart = plan_.Items.size() - changes - plan_.Count(TBulkEditState::Unchanged);
    if (apart) summary += std::string(", неприменимо: "_w) + std::to_string(apart);
    LabelSummary->setText(ToQString(summary));
    // Apply is offered only when at least one file would change.
    ButtonApply->setEnabled(changes > 0);
}

void TFormBulkEdit::ShowSelectedDiffs() {
    // Old views are deleted later by the event loop, since this runs from a selection signal while
    // they may still be handling events.
    for (TFormDiff* d : diffs_) d->deleteLater();
    diffs_.clear();
    if (!planned_) return;
    const std::vector<ZOREN_OBJECT>& chosen = Chosen();
    // In the table's order, not the order of clicking.
    std::vector<std::size_t> rows;
    // Walking the tree's selected items gives table order; group rows (index -1) and rows that
    // don't change are skipped, and the walk stops after kDiffsShown rows.
    for (QTreeWidgetItemIterator it(ListView1, QTreeWidgetItemIterator::Selected);
         *it && rows.size() < kDiffsShown; ++it) {
        const qlonglong index = (*it)->data(ColNumber, kRowRole).toLongLong();
        if (index >= 0 && plan_.Items[std::size_t(index)].State == TBulkEditState::Changes)
            rows.push_back(std::size_t(index));
    }
    for (std::size_t index : rows) {
        const TBulkEditItem& item = plan_.Items[index];
        auto* view = new TFormDiff(diffSplitter_);
        // A TFormDiff is shown here as a child widget inside the splitter, not as a window of its
        // own, and its close button is hidden.
        view->setWindowFlags(Qt::Widget);
        // The splitter shares the height out; a view's own size would stretch the window past the screen.
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        view->setMinimumHeight(90);
        view->ButtonClose->hide();
        const std::string& name = chosen[item.Row].Name;
        view->ShowDiff(name + ": " + std::string("сейчас"_w), item.Before,
                       name + ": " + std::string("после изменения"_w), item.After);
        diffSplitter_->addWidget(view);
        view->show();
        view->ButtonNextClick();  // stands on the change, not on the document's first lines
        diffs_.push_back(view);
    }
}

void TFormBulkEdit::ButtonApplyClick() {
    if (!planned_) return;
    std::vector<std::string> errors;
    // The plan from the last preview is applied, not the current fields; written counts the files
    // saved and errors gets one text per failure.
    const std::size_t written = ApplyBulkEdit(Chosen(), plan_, errors);
    // Disabled after writing, so the same plan can't be applied twice without a new preview.
    ButtonApply->setEnabled(false);
    std::string text = std::string("Изменено файлов: "_w) + std::to_string(written);
    if (!errors.empty()) {
        text += std::string(", не изменено: "_w) + std::to_string(errors.size()) + "\n";
        // At most ten errors are listed, with "..." if there were more; with 12 errors, ten lines
        // follow the count.
        for (std::size_t i = 0; i < errors.size() && i < 10; ++i) text += "\n" + errors[i];
        if (errors.size() > 10) text += "\n...";
        ShowErrorMessage(this, text, "Ошибка"_w);
    } else {
        ShowInfoMessage(this, text, "Внимание"_w);
    }
    // The summary keeps only the first line, the counts, dropping the listed errors.
    LabelSummary->setText(ToQString(text.substr(0, text.find('\n'))));
}
