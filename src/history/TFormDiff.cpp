/*
 * Builds the compare dialog, which merges two documents into one read-only Scintilla text where
 * each row of the edit script appears once. Removed and added rows carry background and sign
 * markers, and the old and new line numbers share one text margin. ShowDiff stores both byte
 * strings and calls Compare. Compare reruns CompareDocuments under the exact checkbox, rebuilds
 * text and margins, and resets the step position. starts_ holds the script rows where changes
 * begin. The next and previous handlers choose one of them from the cursor line, and GoToChange
 * scrolls there and refreshes the counter through ShowPosition. Window geometry is restored on the
 * first show and saved in done.
 */
#include "history/TFormDiff.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "dialogs/WindowText.h"
#include "editor/TJsonLexer.h"
#include "history/DocumentCompare.h"
#include "history/DocumentView.h"
#include "storage/FormState.h"

// TFormHistory::ShowCompare sets this for the length of exec and resets it to null afterwards.
TFormDiff* FormDiff = nullptr;

namespace {

// Marker numbers double as bit positions in the sign margin's mask: the two background markers (0,
// 1) stay out of that margin, and the two sign markers (2, 3) draw in it.
enum Marker { kRemovedLine = 0, kAddedLine = 1, kRemovedSign = 2, kAddedSign = 3 };
// Margin 0 holds the combined line-number text and margin 1 the plus and minus symbols.
constexpr int kNumbersMargin = 0, kSignMargin = 1;

// Wraps UTF-8 bytes, such as the Cyrillic literals here, into a QString with an explicit length,
// so no terminator is needed in the view.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace

// Creates and wires every child widget; nothing is compared until ShowDiff supplies the documents.
TFormDiff::TFormDiff(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormDiff"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setFont(TahomaFont(13));
    resize(900, 600);

    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    LabelOld = new QLabel(this);
    LabelOld->setObjectName(QStringLiteral("LabelOld"));
    LabelOld->setStyleSheet(QStringLiteral("QLabel { background: #ffd7d7; padding: 3px; }"));
    LabelNew = new QLabel(this);
    LabelNew->setObjectName(QStringLiteral("LabelNew"));
    LabelNew->setStyleSheet(QStringLiteral("QLabel { background: #d4f5d4; padding: 3px; }"));
    for (QLabel* l : {LabelOld, LabelNew}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sides->addWidget(l, 1);
    }
    layout->addLayout(sides);
    LabelNote = new QLabel(this);
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; padding: 3px; }"));
    LabelNote->setWordWrap(true);
    LabelNote->hide();
    layout->addWidget(LabelNote);

    SynEdit1 = NewDocumentView(this, SynMultiSyn1);
    // A frame, not a background, so the current change keeps its colour.
    SynEdit1->setCaretLineVisible(true);
    SynEdit1->setCaretLineFrameWidth(2);
    SynEdit1->setCaretLineBackgroundColor(QColor(90, 90, 200));

    SynEdit1->setMarginType(kNumbersMargin, QsciScintilla::TextMarginRightJustified);
    SynEdit1->setMarginType(kSignMargin, QsciScintilla::SymbolMargin);
    SynEdit1->setMarginWidth(kSignMargin, 14);
    // The mask (1 << 2) | (1 << 3) = 12 lets only the sign markers appear in the symbol margin.
    SynEdit1->setMarginMarkerMask(kSignMargin, (1 << kRemovedSign) | (1 << kAddedSign));
    SynEdit1->markerDefine(QsciScintilla::Background, kRemovedLine);
    SynEdit1->setMarkerBackgroundColor(QColor(255, 215, 215), kRemovedLine);
    SynEdit1->markerDefine(QsciScintilla::Background, kAddedLine);
    SynEdit1->setMarkerBackgroundColor(QColor(212, 245, 212), kAddedLine);
    SynEdit1->markerDefine(QsciScintilla::Minus, kRemovedSign);
    SynEdit1->setMarkerBackgroundColor(QColor(200, 0, 0), kRemovedSign);
    SynEdit1->setMarkerForegroundColor(Qt::white, kRemovedSign);
    SynEdit1->markerDefine(QsciScintilla::Plus, kAddedSign);
    SynEdit1->setMarkerBackgroundColor(QColor(0, 140, 0), kAddedSign);
    SynEdit1->setMarkerForegroundColor(Qt::white, kAddedSign);
    layout->addWidget(SynEdit1, 1);

    auto* bottom = new QHBoxLayout;
    LabelChanges = new QLabel(this);
    LabelChanges->setObjectName(QStringLiteral("LabelChanges"));
    bottom->addWidget(LabelChanges, 1);
    CheckBoxExact = new QCheckBox(U("Учитывать переводы строк и кодировку"), this);
    CheckBoxExact->setObjectName(QStringLiteral("CheckBoxExact"));
    // A toggle reruns the whole comparison, which also puts the step position back before the
    // first change.
    connect(CheckBoxExact, &QCheckBox::toggled, this, [this] { Compare(); });
    bottom->addWidget(CheckBoxExact);
    ButtonPrev = new QPushButton(U("Предыдущее изменение"), this);
    ButtonPrev->setObjectName(QStringLiteral("ButtonPrev"));
    ButtonPrev->setToolTip(QStringLiteral("Shift+F8"));
    ButtonNext = new QPushButton(U("Следующее изменение"), this);
    ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
    ButtonNext->setToolTip(QStringLiteral("F8"));
    ButtonClose = new QPushButton(U("Закрыть"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    for (QPushButton* b : {ButtonPrev, ButtonNext, ButtonClose}) {
        // No button is an auto default, so none becomes the dialog's default button for Enter.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // Shortcuts of their own: a button's shortcut animates a click and drops a
    // second press that comes within its 100 ms.
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this,
            &TFormDiff::ButtonNextClick);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), this), &QShortcut::activated, this,
            &TFormDiff::ButtonPrevClick);
    connect(ButtonPrev, &QPushButton::clicked, this, &TFormDiff::ButtonPrevClick);
    connect(ButtonNext, &QPushButton::clicked, this, &TFormDiff::ButtonNextClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    CloseOnEscape(this, SynEdit1);
}

TFormDiff::~TFormDiff() = default;

// The byte strings are moved into members, so a checkbox toggle can compare them again without the
// caller; the labels only fill the two headers.
void TFormDiff::ShowDiff(std::string_view oldLabel, std::string oldBytes, std::string_view newLabel,
                         std::string newBytes) {
    oldBytes_ = std::move(oldBytes);
    newBytes_ = std::move(newBytes);
    LabelOld->setText(U("Было: ") + ToQString(oldLabel));
    LabelNew->setText(U("Стало: ") + ToQString(newLabel));
    Compare();
}

void TFormDiff::Compare() {
    const bool exact = CheckBoxExact->isChecked();
    // exact picks the comparison with line breaks and encoding; c carries the script, both line
    // lists and the note on what differs.
    TDocumentCompare c = CompareDocuments(oldBytes_, newBytes_, exact);
    script_ = std::move(c.script);
    // Each script row becomes one line of the view below, so these script indices are also view
    // line numbers for the step handlers.
    starts_ = ChangeStarts(script_);
    // -1 means no step taken yet: ShowPosition then shows the total, and ButtonNextClick accepts a
    // change on the cursor's own line.
    current_ = -1;
    LabelNote->setText(ToQString(c.note));
    LabelNote->setVisible(!c.note.empty());

    std::string text;
    // Only a size guess, the old text plus an eighth of the new for added rows; the string still
    // grows if it is short.
    text.reserve(oldBytes_.size() + newBytes_.size() / 8);
    // Added rows exist only in the new document, so they read newLines by NewLine; Same and
    // Removed rows read oldLines by OldLine.
    auto lineOf = [&c](const TDiffLine& l) -> const TCompareLine& {
        return l.Kind == TDiffKind::Added ? c.newLines[std::size_t(l.NewLine)] : c.oldLines[std::size_t(l.OldLine)];
    };
    for (const TDiffLine& l : script_) {
        text += lineOf(l).text;
        text += '\n';
    }
    // Dropping the last separator leaves exactly script_.size() lines, so view line k matches
    // script row k for markers and margin text.
    if (!text.empty()) text.pop_back();
    SetDocumentText(SynEdit1, text.data(), int(text.size()));

    // One text margin holds both line numbers and, in the exact comparison where
    // changed lines differ in their breaks, each one's break: a change of break
    // alone would look like none.
    bool mixedBreaks = false;
    // An empty break, a last line without one, is counted as "-". mixedBreaks turns true as soon
    // as one changed line's break differs from the first one seen.
    std::string_view firstBreak;
    for (const TDiffLine& l : script_) {
        if (!exact || l.Kind == TDiffKind::Same) continue;
        const std::string_view b = lineOf(l).brk;
        if (firstBreak.empty()) firstBreak = b.empty() ? "-" : b;
        if ((b.empty() ? "-" : b) != firstBreak) mixedBreaks = true;
    }
    // Digits of the larger line count; e.g. 1234 lines give width 4.
    const int width = int(std::to_string(std::max(c.oldLines.size(), c.newLines.size())).size());
    // The width comes from a sample of zeros: two numbers, a space and slack, plus six more for a
    // space and the five-wide break column. E.g. width 4 gives 10 zeros, or 16 with breaks.
    SynEdit1->setMarginWidth(kNumbersMargin, QString(2 * width + (mixedBreaks ? 8 : 2), QLatin1Char('0')));
    SynEdit1->clearMarginText();
    const int numberStyle = QsciScintillaBase::STYLE_LINENUMBER;
    for (std::size_t k = 0; k < script_.size(); ++k) {
        const TDiffLine& l = script_[k];
        const int line = int(k);
        // A row that lacks an old or a new line has a negative index there and shows a blank
        // column; indices are zero-based, hence the + 1.
        const QString oldNo = l.OldLine >= 0 ? QString::number(l.OldLine + 1) : QString();
        const QString newNo = l.NewLine >= 0 ? QString::number(l.NewLine + 1) : QString();
        QString margin = oldNo.rightJustified(width) + QLatin1Char(' ') + newNo.rightJustified(width);
        if (l.Kind != TDiffKind::Same) {
            const bool removed = l.Kind == TDiffKind::Removed;
            // Every changed row gets both a background and a sign marker; Same rows get neither.
            SynEdit1->markerAdd(line, removed ? kRemovedLine : kAddedLine);
            SynEdit1->markerAdd(line, removed ? kRemovedSign : kAddedSign);
        }
        if (mixedBreaks) {
            // Same rows leave the break column blank, so only changed lines name their break.
            const std::string_view b = l.Kind == TDiffKind::Same ? std::string_view() : lineOf(l).brk;
            margin += QLatin1Char(' ') + QString::fromLatin1(b.data(), qsizetype(b.size())).leftJustified(5);
        }
        SynEdit1->setMarginText(line, margin, numberStyle);
    }
    // Refreshes the buttons and counter for the new script.
    ShowPosition();
}

void TFormDiff::ShowPosition() {
    // With no changes both step buttons disable. After a step the label counts from 1, e.g.
    // current_ 0 of 5 reads as change 1 of 5.
    const bool any = !starts_.empty();
    ButtonNext->setEnabled(any);
    ButtonPrev->setEnabled(any);
    QString text;
    if (!any)
        text = U("Документы совпадают");
    else if (current_ < 0)
        text = U("Изменений: %1").arg(starts_.size());
    else
        text = U("Изменение %1 из %2").arg(current_ + 1).arg(starts_.size());
    LabelChanges->setText(text);
}

// index is a position in starts_, not a line; both callers pass a value from 0 to size - 1.
void TFormDiff::GoToChange(int index) {
    if (starts_.empty()) return;
    current_ = index;
    const int line = int(starts_[std::size_t(index)]);
    SynEdit1->setCursorPosition(line, 0);
    // A few lines of context above the change.
    SynEdit1->setFirstVisibleLine(std::max(0, line - 3));
    ShowPosition();
}

void TFormDiff::ButtonNextClick() {
    if (starts_.empty()) return;
    // Picks the first change start below the cursor line. E.g. with starts 5 and 20 and the cursor
    // on 5 after a step, index 1 is chosen; before any step, the change at 5 itself is chosen.
    int line = 0, index = 0;
    SynEdit1->getCursorPosition(&line, &index);
    // From the cursor, so a click into the text moves where the step starts;
    // before the first step a change on the cursor's line counts.
    for (std::size_t k = 0; k < starts_.size(); ++k)
        if (int(starts_[k]) > line || (current_ < 0 && int(starts_[k]) == line)) {
            GoToChange(int(k));
            return;
        }
    GoToChange(0);  // past the last: round to the first
}

void TFormDiff::ButtonPrevClick() {
    if (starts_.empty()) return;
    int line = 0, index = 0;
    SynEdit1->getCursorPosition(&line, &index);
    // Picks the last start strictly above the cursor line. E.g. with starts 5 and 20, the cursor
    // on 20 gives index 0, and the cursor on 5 or above wraps to index 1.
    int prev = -1;
    for (std::size_t k = 0; k < starts_.size(); ++k)
        if (int(starts_[k]) < line) prev = int(k);
    GoToChange(prev < 0 ? int(starts_.size()) - 1 : prev);  // before the first: round to the last
}

void TFormDiff::showEvent(QShowEvent* event) {
    // Geometry is restored only on the first show, so later shows keep the current size.
    if (!shown_) {
        shown_ = true;
        RestoreFormState(this);
    }
    QDialog::showEvent(event);
}

void TFormDiff::done(int result) {
    // Both reject and accept end here, so every close saves the window state.
    SaveFormState(this);
    QDialog::done(result);
}
