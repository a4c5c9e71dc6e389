/*
 * Implements one controller's history dialog: a list of stored configuration versions, a smaller
 * list of unsaved drafts, and a read-only view of whichever entry is chosen. FillList reads the
 * versions and drafts into Versions and Drafts, so row i of each list maps to element i. The
 * selection handlers keep the two lists exclusive and enable buttons by how many versions are
 * chosen. One version allows compare-with-current and restore; two allow compare-versions.
 * Comparisons open a modal TFormDiff, and a restore writes a version back and refills the list.
 * Geometry, column widths and splitter sizes are restored on the first show and saved in done.
 */
#include "history/TFormHistory.h"

#include <Qsci/qsciscintilla.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "editor/TJsonLexer.h"
#include "editor/TTextFileCodec.h"
#include "exchange/ConfigExchange.h"
#include "history/DocumentView.h"
#include "history/HistoryRecording.h"
#include "history/TFormDiff.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "storage/AppSettings.h"
#include "storage/FormState.h"

TFormHistory* FormHistory = nullptr;

namespace {

// Settings section for the column widths and the splitter sizes.
constexpr std::string_view kSection = "FormHistory";
// Characters of a reply kept in its list cell, counted after decoding.
constexpr int kReplyShownMax = 200;

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// A reply on one line of the list: decoded by the one rule for text bytes,
// breaks shown as spaces, cut when long (after decoding, so no character is split).
QString ReplyInOneLine(const std::string& reply) {
    QString text = U(TextBytesToUtf8(reply));
    // cut is decided before truncating: e.g. 250 characters keep 200 and gain " ...", while
    // exactly 200 stay whole.
    const bool cut = text.size() > kReplyShownMax;
    text.truncate(kReplyShownMax);
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    while (text.endsWith(u' ')) text.chop(1);
    if (cut) text += QStringLiteral(" ...");
    return text;
}

}  // namespace

// Both the list's time column and VersionLabel use this, so a compare title shows the same text as
// the row.
QString HistoryLocalTime(long long timeMs) {
    return QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime().toString(
        QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
}

// The controller record is copied; every later read of Path and Name uses that copy.
TFormHistory::TFormHistory(QWidget* owner, const ZOREN_OBJECT& controller)
    : QDialog(owner), Controller(controller) {
    setObjectName(QStringLiteral("FormHistory"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(U("История конфигураций: ") + ToQString(controller.Name));
    setFont(TahomaFont(13));
    resize(860, 600);

    auto* layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    // Extended selection lets two versions be chosen for compare-versions.
    ListView1 = new QTreeWidget(Splitter1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setHeaderLabels({U("Время"), U("Что сделано"), U("Размер, байт"), U("Ответ контроллера")});
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 170);
    ListView1->setColumnWidth(1, 230);
    ListView1->setColumnWidth(2, 95);

    // The drafts list sits below the splitter, capped at 110 pixels high, and takes one row at a
    // time because only one draft is shown.
    ListViewDrafts = new QTreeWidget(this);
    ListViewDrafts->setObjectName(QStringLiteral("ListViewDrafts"));
    ListViewDrafts->setRootIsDecorated(false);
    ListViewDrafts->setUniformRowHeights(true);
    ListViewDrafts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewDrafts->setAllColumnsShowFocus(true);
    ListViewDrafts->setHeaderLabels({U("Несохранённый текст от"), U("Файл"), U("Размер, байт")});
    ListViewDrafts->setColumnWidth(0, 200);
    ListViewDrafts->setColumnWidth(1, 480);
    ListViewDrafts->setTextElideMode(Qt::ElideMiddle);

    // Margin 0 numbers the lines with room for six digits; margin 1 is hidden.
    SynEdit1 = NewDocumentView(Splitter1, SynMultiSyn1);
    SynEdit1->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit1->setMarginLineNumbers(0, true);
    SynEdit1->setMarginWidth(0, QStringLiteral("000000"));
    SynEdit1->setMarginWidth(1, 0);
    CloseOnEscape(this, SynEdit1);
    Splitter1->setSizes({220, 380});
    layout->addWidget(Splitter1, 1);
    ListViewDrafts->setMaximumHeight(110);
    layout->addWidget(ListViewDrafts);

    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(LabelInfo);

    auto* buttons = new QHBoxLayout;
    ButtonCompareCurrent = new QPushButton(U("Сравнить с текущим"), this);
    ButtonCompareCurrent->setObjectName(QStringLiteral("ButtonCompareCurrent"));
    ButtonCompareVersions = new QPushButton(U("Сравнить две версии"), this);
    ButtonCompareVersions->setObjectName(QStringLiteral("ButtonCompareVersions"));
    ButtonRestore = new QPushButton(U("Восстановить"), this);
    ButtonRestore->setObjectName(QStringLiteral("ButtonRestore"));
    ButtonClose = new QPushButton(U("Закрыть"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addWidget(ButtonCompareCurrent);
    buttons->addWidget(ButtonCompareVersions);
    buttons->addWidget(ButtonRestore);
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    for (QPushButton* b : {ButtonCompareCurrent, ButtonCompareVersions, ButtonRestore, ButtonClose})
        b->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFormHistory::ListView1Change);
    connect(ListViewDrafts, &QTreeWidget::itemSelectionChanged, this, &TFormHistory::ListViewDraftsChange);
    // Activating a row, e.g. by double click or Enter, compares it with the current file.
    connect(ListView1, &QTreeWidget::itemActivated, this, [this] { ButtonCompareCurrentClick(); });
    connect(ButtonCompareCurrent, &QPushButton::clicked, this, &TFormHistory::ButtonCompareCurrentClick);
    connect(ButtonCompareVersions, &QPushButton::clicked, this, &TFormHistory::ButtonCompareVersionsClick);
    connect(ButtonRestore, &QPushButton::clicked, this, &TFormHistory::ButtonRestoreClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    // Filled before the first show, so the column sizing below has content to measure.
    FillList();
    // Stored widths, if any, replace these when the window is shown.
    for (int column = 0; column < 3; ++column) ListView1->resizeColumnToContents(column);
}

TFormHistory::~TFormHistory() = default;

void TFormHistory::FillList() {
    // One history object serves the whole fill: versions, replies and folder.
    TConfigHistory history(Controller.Path);
    // Handlers index Versions by list row, so its order must stay the list's order.
    Versions = history.Versions();
    ListView1->clear();
    for (const THistoryVersion& v : Versions) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, HistoryLocalTime(v.TimeMs));
        item->setToolTip(0, QString::fromStdString(FormatUtcTime(v.TimeMs)) + QStringLiteral(" UTC"));
        item->setText(1, ToQString(HistorySourceText(v.Source, v.Accepted)));
        item->setText(2, QString::number(v.Size));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Only writes and bulk sends carry a controller reply; if the reply cannot be read, the
        // cell stays empty.
        if (v.Source == THistorySource::Write || v.Source == THistorySource::Bulk) {
            std::string reply, error;
            if (history.ReadReply(v, reply, error)) {
                item->setText(3, ReplyInOneLine(reply));
                // The tooltip shows the decoded reply with its breaks, up to 4096 characters.
                item->setToolTip(3, U(TextBytesToUtf8(reply)).left(4096));
            }
            // A rejected write shows its action column in dark red.
            if (!v.Accepted) item->setForeground(1, QColor(170, 0, 0));
        }
    }
    LabelInfo->setText(U("Версий: %1, хранится не более %2. Папка: %3")
                           .arg(Versions.size())
                           .arg(HistoryMaxVersions())
                           .arg(ToQString(history.Folder())));
    // Drafts are listed in the order ListDrafts returns, which row lookups in ListViewDraftsChange
    // rely on.
    Drafts = ListDrafts(ControllerDraftFolder(Controller.Path));
    ListViewDrafts->clear();
    for (const TDraft& d : Drafts) {
        auto* item = new QTreeWidgetItem(ListViewDrafts);
        item->setText(0, HistoryLocalTime(d.TimeMs));
        item->setText(1, ToQString(d.Target));
        item->setToolTip(1, ToQString(d.Target));
        item->setText(2, QString::number(d.Text.size()));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    ListViewDrafts->setVisible(!Drafts.empty());
    // Selecting row 0 signals a change. The explicit call also covers an empty list, where no
    // signal comes and the view must still be blanked.
    if (ListView1->topLevelItemCount() > 0) ListView1->setCurrentItem(ListView1->topLevelItem(0));
    ListView1Change();
}

void TFormHistory::ListViewDraftsChange() {
    const QList<QTreeWidgetItem*> chosen = ListViewDrafts->selectedItems();
    // An empty selection leaves the view as it is.
    if (chosen.isEmpty()) return;
    // A draft is no version: the version buttons wait for a version to be chosen.
    {
        // Blocked so that clearing the versions does not run ListView1Change, which would blank
        // the view and redo the buttons.
        const QSignalBlocker quiet(ListView1);
        ListView1->clearSelection();
    }
    ButtonCompareCurrent->setEnabled(false);
    ButtonRestore->setEnabled(false);
    ButtonCompareVersions->setEnabled(false);
    // The row maps straight into Drafts. The draft's bytes are shown without the TTextFileCodec
    // decoding that versions get.
    const std::string& text = Drafts[std::size_t(ListViewDrafts->indexOfTopLevelItem(chosen.first()))].Text;
    SetDocumentText(SynEdit1, text.data(), int(text.size()));
}

// Walks every row instead of taking selectedItems(), so the result always ascends;
// compare-versions relies on that order.
std::vector<int> TFormHistory::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

// A failure is shown in a message box here, so callers only return on false.
bool TFormHistory::ReadVersion(const THistoryVersion& version, std::string& bytes) {
    std::string error;
    if (TConfigHistory(Controller.Path).ReadDocument(version, bytes, error)) return true;
    ShowErrorMessage(this, error, "Ошибка"_w);
    return false;
}

void TFormHistory::ListView1Change() {
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        // Blocked so that clearing the drafts does not run ListViewDraftsChange, which would
        // disable the version buttons and show a draft.
        const QSignalBlocker quiet(ListViewDrafts);
        ListViewDrafts->clearSelection();
    }
    ButtonCompareCurrent->setEnabled(rows.size() == 1);
    ButtonRestore->setEnabled(rows.size() == 1);
    ButtonCompareVersions->setEnabled(rows.size() == 2);
    std::string text;
    // Only a single version shows text; none or several leave the view empty, and a read error
    // leaves it empty without a message.
    if (rows.size() == 1) {
        std::string bytes, error;
        if (TConfigHistory(Controller.Path).ReadDocument(Versions[std::size_t(rows[0])], bytes, error)) {
            TTextFileCodec::Format format;
            // Decode turns the stored bytes into the view's text; the format it reports is not
            // used here.
            text = TTextFileCodec::Decode(bytes, format);
        }
    }
    SetDocumentText(SynEdit1, text.data(), int(text.size()));
}

std::string TFormHistory::VersionLabel(const THistoryVersion& v) const {
    // The list's local time, ", ", then the same action text as column 1.
    return FromQString(HistoryLocalTime(v.TimeMs)) + ", " + HistorySourceText(v.Source, v.Accepted);
}

void TFormHistory::ButtonCompareCurrentClick() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) return;
    const THistoryVersion& v = Versions[std::size_t(rows[0])];
    std::string old;
    if (!ReadVersion(v, old)) return;
    // A missing mqtt.json compares as empty: every line of the version shows as removed.
    std::string current, error;
    // If the file is absent, current stays empty and the label says so; only a failed read of an
    // existing file aborts, with the file's name in the message.
    const std::string file = ConfigurationFile(Controller.Path);
    std::string label("Текущий mqtt.json"_w);
    if (!fs1251::FileExists(file))
        label += " (нет файла)"_w;
    else if (!fs1251::ReadWholeFile(file, current, error)) {
        ShowErrorMessage(this, file + ": " + error, "Ошибка"_w);
        return;
    }
    ShowCompare(VersionLabel(v), std::move(old), label, std::move(current));
}

void TFormHistory::ButtonCompareVersionsClick() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 2) return;
    // Rows are newest first: the lower row is the older version.
    const THistoryVersion& older = Versions[std::size_t(rows[1])];
    const THistoryVersion& newer = Versions[std::size_t(rows[0])];
    std::string a, b;
    // The reads stop at the first failure, e.g. if the older fails the newer is never read; each
    // failure shows its own message.
    if (!ReadVersion(older, a) || !ReadVersion(newer, b)) return;
    ShowCompare(VersionLabel(older), std::move(a), VersionLabel(newer), std::move(b));
}

void TFormHistory::ShowCompare(const std::string& oldLabel, std::string oldBytes, const std::string& newLabel,
                               std::string newBytes) {
    // The unique_ptr destroys the form when this returns, so FormDiff is non-null only while exec
    // runs.
    auto form = std::make_unique<TFormDiff>(this);
    FormDiff = form.get();
    form->setWindowTitle(U("Сравнение: ") + ToQString(Controller.Name));
    form->ShowDiff(oldLabel, std::move(oldBytes), newLabel, std::move(newBytes));
    // Modal: returns only once the diff window closes.
    form->exec();
    FormDiff = nullptr;
}

void TFormHistory::ButtonRestoreClick() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) return;
    const THistoryVersion v = Versions[std::size_t(rows[0])];
    const std::string question = std::string("Восстановить в mqtt.json версию от "_w) +
                                 FromQString(HistoryLocalTime(v.TimeMs)) +
                                 std::string(" ? Текущий файл останется в истории."_w);
    // Nothing is written unless the user confirms.
    if (!AskConfirmation(this, question, "Восстановить"_w)) return;
    std::string error;
    if (!RestoreConfigurationVersion(Controller, v, error)) {
        ShowErrorMessage(this, error, "Ошибка"_w);
        return;
    }
    // Refilled from storage so the list shows the state after the restore, with the first row
    // chosen again.
    FillList();
    ShowInfoMessage(this, "Успешно восстановлено"_w, "Внимание"_w);
}

void TFormHistory::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        RestoreFormState(this);
        ReadColumns(kSection, ListView1);
        // Without a settings file the splitter keeps the constructor's 220 and 380.
        if (IniFile) {
            // Both parts: the splitter scales them to its height once the layout has run.
            const int top = IniFile->ReadInteger(kSection, "SplitterTop", 0);
            const int bottom = IniFile->ReadInteger(kSection, "SplitterBottom", 0);
            // A missing entry reads as 0, so both parts must be stored before they replace the
            // defaults.
            if (top > 0 && bottom > 0) Splitter1->setSizes({top, bottom});
        }
    }
    QDialog::showEvent(event);
}

void TFormHistory::done(int result) {
    SaveFormState(this);
    WriteColumns(kSection, ListView1);
    if (IniFile) {
        // value() gives 0 for a missing part, which showEvent treats as no stored sizes.
        IniFile->WriteInteger(kSection, "SplitterTop", Splitter1->sizes().value(0));
        IniFile->WriteInteger(kSection, "SplitterBottom", Splitter1->sizes().value(1));
    }
    QDialog::done(result);
}
