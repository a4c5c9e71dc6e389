// The configuration check's findings in the editor: squiggles and margin marks
// by severity, the problems list, stepping with F8, and hover texts.
#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QShortcut>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "platform/Cp1251.h"

namespace {

// Beside the find indicator (INDIC_CONTAINER) and the read error's markers 0 and 1.
constexpr int kIndicator[3] = {QsciScintillaBase::INDIC_CONTAINER + 1, QsciScintillaBase::INDIC_CONTAINER + 2,
                               QsciScintillaBase::INDIC_CONTAINER + 3};
// Margin marker numbers for error, warning and other findings, indexed by SeverityIndex; 0 and 1
// stay free for the read error's triangle and line tint, so an error finding uses 4 rather than 1.
constexpr int kMarker[3] = {4, 2, 3};
// Squiggle, margin and list colours by severity index: red for errors, orange for warnings, grey
// for anything else.
constexpr QRgb kColour[3] = {qRgb(220, 0, 0), qRgb(235, 140, 0), qRgb(140, 140, 140)};
// Milliseconds the mouse must rest over the text before Scintilla reports a dwell and a hover text
// is shown.
constexpr int kDwellMs = 500;

// Index into kIndicator, kMarker and kColour: 0 for an error, 1 for a warning, 2 for any other
// severity. ShowFindings uses 3 to mean a line with no mark, so a lower index always means a more
// severe finding.
int SeverityIndex(TFindingSeverity s) {
    return s == TFindingSeverity::Error ? 0 : s == TFindingSeverity::Warning ? 1 : 2;
}

QString SeverityText(TFindingSeverity s) {
    return ToQString(s == TFindingSeverity::Error     ? "Ошибка"_w
                     : s == TFindingSeverity::Warning ? "Предупреждение"_w
                                                      : "Замечание"_w);
}

// Scintilla takes colours packed as blue, green, red from high to low byte. For example qRgb(235,
// 140, 0) becomes 235 | 140 << 8 = 36075.
long Bgr(QRgb c) { return long(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16)); }

// Compares position by position on range, rule and message only, so the same findings in a
// different order count as changed. A change of severity, line or column alone counts as
// unchanged.
bool SameFindings(const std::vector<TEditorFinding>& a, const std::vector<TEditorFinding>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].begin != b[i].begin || a[i].end != b[i].end || a[i].finding.Rule != b[i].finding.Rule ||
            a[i].finding.Message != b[i].finding.Message)
            return false;
    return true;
}

}  // namespace

// Must run after SynEdit1 exists. It sets up one squiggle indicator and one margin marker per
// severity, the dwell hover, the problems list and the F8 stepping keys.
void TFormJsonEditor::BuildProblemsList(QWidget* page) {
    for (int s = 0; s < 3; ++s) {
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kIndicator[s],
                                long(QsciScintillaBase::INDIC_SQUIGGLEPIXMAP));
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kIndicator[s], Bgr(kColour[s]));
        SynEdit1->markerDefine(s == 2 ? QsciScintilla::SmallRectangle : QsciScintilla::RightTriangle,
                               kMarker[s]);
        SynEdit1->setMarkerBackgroundColor(QColor(kColour[s]), kMarker[s]);
        SynEdit1->setMarkerForegroundColor(QColor(kColour[s]), kMarker[s]);
    }
    // Replaces the margin mask that BuildJsonPage set earlier, so bit 0 must stay in it or the
    // read error's triangle would vanish. Marker 1 is a background tint and needs no margin bit.
    SynEdit1->setMarginMarkerMask(1, (1 << 0) | (1 << kMarker[0]) | (1 << kMarker[1]) | (1 << kMarker[2]));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kDwellMs);
    // Scintilla reports a negative position when the mouse rests outside any character; the
    // tooltip is shown only when some finding or note covers the spot.
    connect(SynEdit1, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        if (position < 0) return;
        const QString text = HoverText(position);
        if (!text.isEmpty())
            QToolTip::showText(SynEdit1->viewport()->mapToGlobal(QPoint(x, y)), text, SynEdit1->viewport());
    });
    connect(SynEdit1, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });

    // Hidden until ShowFindings has at least one finding to list. Its rows are added in the order
    // of shownFindings_, so a row number is also an index into that vector.
    ListProblems = new QTreeWidget(page);
    ListProblems->setObjectName(QStringLiteral("ListProblems"));
    ListProblems->setColumnCount(3);
    ListProblems->setHeaderLabels({ToQString("Вид"_w), ToQString("Место"_w), ToQString("Сообщение"_w)});
    ListProblems->setRootIsDecorated(false);
    ListProblems->setUniformRowHeights(true);
    ListProblems->setAllColumnsShowFocus(true);
    ListProblems->header()->setStretchLastSection(true);
    ListProblems->setColumnWidth(0, 135);
    ListProblems->setColumnWidth(1, 80);
    ListProblems->setMaximumHeight(130);
    ListProblems->hide();
    // Keyboard activation and a double click both jump to the finding of the chosen row.
    connect(ListProblems, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenProblem(ListProblems->indexOfTopLevelItem(item)); });
    connect(ListProblems, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenProblem(ListProblems->indexOfTopLevelItem(item)); });
    // The shortcuts belong to the window, so F8 (next) and Shift+F8 (previous) work from the
    // editor, the find bar or the list.
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this,
            [this] { GoToFinding(false); });
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), this), &QShortcut::activated, this,
            [this] { GoToFinding(true); });
}

// Clears all three indicators over the whole text and every finding marker, then draws each
// finding again. The read error's markers 0 and 1 are left alone.
void TFormJsonEditor::ShowFindings(const TConfigCheck& check) {
    // Unchanged findings leave the text's styling and the list alone: nothing to repaint.
    if (SameFindings(check.findings, shownFindings_)) return;
    shownFindings_ = check.findings;
    // The findings may come from a check of older text, so every offset below is clamped to the
    // current length.
    const long length = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int s = 0; s < 3; ++s) {
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator[s]);
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
        SynEdit1->markerDeleteAll(kMarker[s]);
    }
    ListProblems->clear();
    std::vector<int> lineSeverity;  // the most severe mark of each marked line
    QList<QTreeWidgetItem*> items;
    for (const TEditorFinding& f : shownFindings_) {
        const int s = SeverityIndex(f.finding.Severity);
        long begin = long(std::min<std::size_t>(f.begin, std::size_t(length)));
        long end = long(std::min<std::size_t>(f.end, std::size_t(length)));
        // An empty range such as 10..10 is drawn as 10..11. At the very end of the text, begin
        // equals length and the fill has no width.
        if (end <= begin) end = std::min(length, begin + 1);  // a point gets one character
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator[s]);
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(begin),
                                end - begin);
        // The reader's own fault has its mark from the check's status already.
        const int line = int(f.finding.Line) - 1;
        // Grows the table with 3 (no mark) up to this line before the minimum is taken.
        if (std::size_t(line) >= lineSeverity.size()) lineSeverity.resize(std::size_t(line) + 1, 3);
        if (f.finding.Rule != "json-syntax")
            lineSeverity[std::size_t(line)] = std::min(lineSeverity[std::size_t(line)], s);
        auto* item = new QTreeWidgetItem(
            {SeverityText(f.finding.Severity),
             QString::number(f.finding.Line) + QLatin1Char(':') + QString::number(f.finding.Column),
             ToQString(f.finding.Message)});
        item->setForeground(0, QColor(kColour[s]));
        items.append(item);
    }
    for (std::size_t line = 0; line < lineSeverity.size(); ++line)
        if (lineSeverity[line] < 3) SynEdit1->markerAdd(int(line), kMarker[lineSeverity[line]]);
    ListProblems->addTopLevelItems(items);
    // The list takes space only while there is something to show.
    ListProblems->setVisible(!items.isEmpty());
}

void TFormJsonEditor::OpenProblem(int row) {
    // Rows outside the current findings are ignored; a row comes from the list or from
    // GoToFinding.
    if (row < 0 || std::size_t(row) >= shownFindings_.size()) return;
    const TEditorFinding& f = shownFindings_[std::size_t(row)];
    GoToLineColumn(int(f.finding.Line), int(f.finding.Column));
    SynEdit1->setFocus();
}

// Returns false only when there are no findings. Comparisons are strict, so a finding that starts
// exactly at the caret is skipped and repeated F8 moves on. With findings at 10 and 50 and the
// caret at 50, F8 wraps to the first (10) and Shift+F8 goes to 10 as well.
bool TFormJsonEditor::GoToFinding(bool backwards) {
    if (shownFindings_.empty()) return false;
    const long caret = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Findings are in text order; the next one starts after the caret, the previous one before it.
    int row = -1;
    if (!backwards) {
        for (std::size_t i = 0; i < shownFindings_.size() && row < 0; ++i)
            if (long(shownFindings_[i].begin) > caret) row = int(i);
        if (row < 0) row = 0;
    } else {
        for (std::size_t i = shownFindings_.size(); i-- > 0 && row < 0;)
            if (long(shownFindings_[i].begin) < caret) row = int(i);
        if (row < 0) row = int(shownFindings_.size()) - 1;
    }
    // Selects the matching row so the list follows the caret.
    ListProblems->setCurrentItem(ListProblems->topLevelItem(row));
    OpenProblem(row);
    return true;
}

// Clamps the line to 1..line count. It then walks the column in characters with SCI_POSITIONAFTER,
// so a multi-byte UTF-8 character counts once. Column 5 takes four steps, stopping early at the
// line's end.
void TFormJsonEditor::GoToLineColumn(int line, int column) {
    const long lines = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    line = std::clamp(line, 1, int(lines));
    long position = SynEdit1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                            static_cast<unsigned long>(line - 1));
    const long lineEnd = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                                 static_cast<unsigned long>(line - 1));
    for (int c = 1; c < column && position < lineEnd; ++c)
        position = SynEdit1->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER,
                                           static_cast<unsigned long>(position));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                            static_cast<unsigned long>(std::min(position, lineEnd)));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

QString TFormJsonEditor::HoverText(long position) const {
    QStringList lines;
    // Gathers every finding and every note that covers this byte, one per line of the tooltip. An
    // empty-range finding covers only its own begin, matching the one-character squiggle drawn by
    // ShowFindings.
    const auto at = std::size_t(position);
    for (const TEditorFinding& f : shownFindings_)
        if (f.begin <= at && (at < f.end || (f.end <= f.begin && at == f.begin)))
            lines << SeverityText(f.finding.Severity) + QStringLiteral(": ") + ToQString(f.finding.Message);
    for (const TDocumentNote& n : lastCheck_.notes)
        if (n.Offset <= at && at < n.Offset + n.Length) lines << ToQString(n.Text);
    return lines.join(QLatin1Char('\n'));
}
