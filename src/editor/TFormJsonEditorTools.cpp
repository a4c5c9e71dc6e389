// The configuration editor's text tools: the "Правка" menu, the find bar,
// go to line, bracket marks, indentation after a break and the live check.
#include <Qsci/qsciscintilla.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/WindowText.h"
#include "editor/TFormJsonEditor.h"
#include "editor/TJsonOutline.h"

namespace {

// Marker numbers for the fault line. ShowCheck adds both to that line and compares the line's
// marker mask with bits 0 and 1 to tell whether they are still in place.
constexpr int kErrorMarker = 0;
constexpr int kErrorLineMarker = 1;
// Indicator for find matches. MarkAllMatches and CloseFindBar make it current before filling or
// clearing, because Scintilla's indicator fill and clear calls act only on the current indicator.
constexpr int kFindIndicator = QsciScintillaBase::INDIC_CONTAINER;
// More marks than this would slow typing and tell nothing more.
constexpr int kMostMarkedMatches = 100000;

// The captions in this file are UTF-8 source text, so they are converted with an explicit UTF-8
// decode.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Adds the edit menu to the main menu bar. Undo and redo call the editor directly. Find, find
// next/previous, replace and go to line go through the handlers below.
void TFormJsonEditor::BuildEditMenu() {
    mEdit = MainMenu1->addMenu(U("Правка"));
    mEdit->setObjectName(QStringLiteral("mEdit"));
    // Creates one action in mEdit with a caption, an object name equal to its member's name and a
    // list of shortcuts; the menu owns the action.
    auto add = [this](const char* name, const char* caption, const QList<QKeySequence>& keys) {
        QAction* a = mEdit->addAction(U(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        return a;
    };
    mUndo = add("mUndo", "Отменить", {QKeySequence::Undo});
    // Redo answers both Ctrl+Y and Ctrl+Shift+Z.
    mRedo = add("mRedo", "Повторить",
                {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mEdit->addSeparator();
    mFind = add("mFind", "Найти ...", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    mFindNext = add("mFindNext", "Найти далее", {QKeySequence(Qt::Key_F3)});
    mFindPrev = add("mFindPrev", "Найти ранее", {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    mReplace = add("mReplace", "Заменить ...", {QKeySequence(Qt::CTRL | Qt::Key_H)});
    mEdit->addSeparator();
    mGoToLine = add("mGoToLine", "Перейти к строке ...", {QKeySequence(Qt::CTRL | Qt::Key_G)});
    connect(mUndo, &QAction::triggered, this, [this] { SynEdit1->undo(); });
    connect(mRedo, &QAction::triggered, this, [this] { SynEdit1->redo(); });
    connect(mFind, &QAction::triggered, this, &TFormJsonEditor::mFindClick);
    connect(mFindNext, &QAction::triggered, this, [this] { FindNext(false); });
    connect(mFindPrev, &QAction::triggered, this, [this] { FindNext(true); });
    connect(mReplace, &QAction::triggered, this, &TFormJsonEditor::mReplaceClick);
    connect(mGoToLine, &QAction::triggered, this, &TFormJsonEditor::mGoToLineClick);
}

// Builds the find bar, hidden, on page: a find row, an options row with the match counter, and the
// replace row inside PanelReplace. Keeping replace in its own panel lets ShowFindBar hide it
// without touching the find widgets.
void TFormJsonEditor::BuildFindBar(QWidget* page) {
    PanelFind = new QWidget(page);
    PanelFind->setObjectName(QStringLiteral("PanelFind"));
    auto* rows = new QVBoxLayout(PanelFind);
    rows->setContentsMargins(4, 3, 4, 3);
    rows->setSpacing(3);
    // Auto-default is off, so none of these buttons becomes a default button that Enter would
    // press.
    auto button = [](QWidget* parent, const char* name, const char* caption) {
        auto* b = new QPushButton(U(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    auto* findRow = new QHBoxLayout;
    auto* findLabel = new QLabel(U("Найти:"), PanelFind);
    auto* replaceLabel = new QLabel(U("Заменить на:"), PanelFind);
    // The labels line up whether or not the replace row is shown.
    const int width = std::max(findLabel->sizeHint().width(), replaceLabel->sizeHint().width());
    // Gives a label the shared width and returns that width, so the options row can be indented by
    // the same amount.
    auto labelWidth = [width](QLabel* label) {
        label->setMinimumWidth(width);
        return width;
    };
    EditFind = new QLineEdit(PanelFind);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setClearButtonEnabled(true);
    CheckBoxMatchCase = new QCheckBox(U("С учётом регистра"), PanelFind);
    CheckBoxMatchCase->setObjectName(QStringLiteral("CheckBoxMatchCase"));
    CheckBoxWholeWord = new QCheckBox(U("Слово целиком"), PanelFind);
    CheckBoxWholeWord->setObjectName(QStringLiteral("CheckBoxWholeWord"));
    ButtonFindPrev = button(PanelFind, "ButtonFindPrev", "Назад");
    ButtonFindNext = button(PanelFind, "ButtonFindNext", "Далее");
    LabelFindCount = new QLabel(PanelFind);
    LabelFindCount->setObjectName(QStringLiteral("LabelFindCount"));
    ButtonFindClose = button(PanelFind, "ButtonFindClose", "Закрыть");
    findRow->addWidget(findLabel);
    findRow->addWidget(EditFind, 1);
    findRow->addWidget(ButtonFindPrev);
    findRow->addWidget(ButtonFindNext);
    findRow->addWidget(ButtonFindClose);
    rows->addLayout(findRow);
    auto* optionsRow = new QHBoxLayout;
    findRow->setSpacing(6);
    optionsRow->setSpacing(6);
    // Label width plus the row spacing of 6 puts the check boxes under the left edge of EditFind.
    optionsRow->addSpacing(labelWidth(findLabel) + 6);
    optionsRow->addWidget(CheckBoxMatchCase);
    optionsRow->addWidget(CheckBoxWholeWord);
    optionsRow->addSpacing(12);
    optionsRow->addWidget(LabelFindCount, 1);
    rows->addLayout(optionsRow);

    PanelReplace = new QWidget(PanelFind);
    PanelReplace->setObjectName(QStringLiteral("PanelReplace"));
    auto* replaceRow = new QHBoxLayout(PanelReplace);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    // The replace label was created on PanelFind only so its size hint could be measured beside
    // the find label; here it moves into the replace row.
    replaceLabel->setParent(PanelReplace);
    labelWidth(replaceLabel);
    EditReplace = new QLineEdit(PanelReplace);
    EditReplace->setObjectName(QStringLiteral("EditReplace"));
    ButtonReplace = button(PanelReplace, "ButtonReplace", "Заменить");
    ButtonReplaceAll = button(PanelReplace, "ButtonReplaceAll", "Заменить все");
    replaceRow->addWidget(replaceLabel);
    replaceRow->addWidget(EditReplace, 1);
    replaceRow->addWidget(ButtonReplace);
    replaceRow->addWidget(ButtonReplaceAll);
    rows->addWidget(PanelReplace);
    PanelFind->hide();

    EditFind->installEventFilter(this);
    EditReplace->installEventFilter(this);
    // Marks are recomputed on every edit of the pattern and on every option toggle, so the counter
    // always fits the current search.
    connect(EditFind, &QLineEdit::textChanged, this, &TFormJsonEditor::MarkAllMatches);
    connect(CheckBoxMatchCase, &QCheckBox::toggled, this, &TFormJsonEditor::MarkAllMatches);
    connect(CheckBoxWholeWord, &QCheckBox::toggled, this, &TFormJsonEditor::MarkAllMatches);
    connect(ButtonFindNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(ButtonFindPrev, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(ButtonFindClose, &QPushButton::clicked, this, &TFormJsonEditor::CloseFindBar);
    connect(ButtonReplace, &QPushButton::clicked, this, &TFormJsonEditor::ReplaceOnce);
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
}

// ---- find and replace ----

void TFormJsonEditor::ShowFindBar(bool replace) {
    // A selection on one line is what the engineer wants to find.
    const QString selected = SynEdit1->selectedText();
    // Only a non-empty selection without CR or LF replaces the pattern; a multi-line selection
    // keeps the old pattern.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
        EditFind->setText(selected);
    PanelReplace->setVisible(replace);
    PanelFind->show();
    // In replace mode, focus goes to the replacement field only when a pattern is already there;
    // selectAll lets new typing overwrite the field.
    QLineEdit* target = replace && !EditFind->text().isEmpty() ? EditReplace : EditFind;
    target->setFocus();
    target->selectAll();
    // This runs after show() because MarkAllMatches clears the marks and returns early while the
    // panel is hidden.
    MarkAllMatches();
}

void TFormJsonEditor::mFindClick() { ShowFindBar(false); }

void TFormJsonEditor::mReplaceClick() { ShowFindBar(true); }

// Hides the bar, removes the find marks across the whole document and gives focus back to the
// editor.
void TFormJsonEditor::CloseFindBar() {
    PanelFind->hide();
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kFindIndicator);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                            SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    SynEdit1->setFocus();
}

// Searches the target range from..to using the case and whole-word boxes as flags. Returns the
// match start or -1 and leaves the target set to the match, so callers read its end with
// SCI_GETTARGETEND. Positions are byte offsets of the UTF-8 text, which is why the pattern is
// passed as UTF-8 bytes.
long TFormJsonEditor::SearchIn(const QByteArray& what, long from, long to) const {
    int flags = 0;
    if (CheckBoxMatchCase->isChecked()) flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (CheckBoxWholeWord->isChecked()) flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    return SynEdit1->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()),
                                   what.constData());
}

// Clears all find marks. While the bar is visible and the pattern is non-empty, it then marks each
// match from the document start, up to kMostMarkedMatches, and shows the count.
void TFormJsonEditor::MarkAllMatches() {
    const long length = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kFindIndicator);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    const QByteArray what = EditFind->text().toUtf8();
    if (!PanelFind->isVisible() || what.isEmpty()) {
        LabelFindCount->clear();
        return;
    }
    int count = 0;
    for (long from = 0; from <= length && count < kMostMarkedMatches;) {
        const long found = SearchIn(what, from, length);
        if (found < 0) break;
        const long end = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found),
                                end - found);
        ++count;
        // Resumes at the match end, or one byte on if the match were empty, so the loop always
        // moves forward; a match at 10..14 resumes at 14.
        from = std::max(end, found + 1);
    }
    LabelFindCount->setText(count ? U("Совпадений: %1").arg(count) : U("Не найдено"));
}

// Selects the next match after the selection, or the one before it when backwards, and returns
// whether one was found. With an empty pattern it only opens the bar if hidden, so a pattern can
// be typed.
bool TFormJsonEditor::FindNext(bool backwards) {
    const QByteArray what = EditFind->text().toUtf8();
    if (what.isEmpty()) {
        if (!PanelFind->isVisible()) ShowFindBar(false);
        return false;
    }
    const long length = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long selStart = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // A target that runs backwards searches backwards; past the end, the search wraps around.
    long found = backwards ? SearchIn(what, selStart, 0) : SearchIn(what, selEnd, length);
    // Example, selection 40..45 in 100 bytes: forward searches 45→100 and then 0→45; backward
    // searches 40→0 and then 100→40.
    if (found < 0) found = backwards ? SearchIn(what, length, selStart) : SearchIn(what, 0, selEnd);
    if (found < 0) {
        LabelFindCount->setText(U("Не найдено"));
        return false;
    }
    const long end = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    const long line =
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(found));
    // Unfolds and scrolls to the match's line before selecting, so a match in a folded block
    // becomes visible.
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY,
                            static_cast<unsigned long>(line));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(found), end);
    return true;
}

// Replaces the selection only when it is exactly one match under the current options, then moves
// on to the next match; otherwise it just finds the next one. Putting the caret after the
// replacement first keeps FindNext out of the inserted text.
void TFormJsonEditor::ReplaceOnce() {
    const QByteArray what = EditFind->text().toUtf8();
    if (what.isEmpty()) return;
    const long selStart = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // The search within the selection must start at selStart and end at selEnd; a selection that
    // merely contains a match is left alone.
    if (selEnd > selStart && SearchIn(what, selStart, selEnd) == selStart &&
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND) == selEnd) {
        const QByteArray with = EditReplace->text().toUtf8();
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(with.size()),
                                with.constData());
        const long after = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(after), after);
    }
    FindNext(false);
    // Marks are redone because the replacement shifted offsets and may have added or removed
    // matches.
    MarkAllMatches();
}

// Replaces every match from the document start as a single undo step and returns how many. The
// length is read again each pass because replacements change it.
int TFormJsonEditor::ReplaceAll() {
    const QByteArray what = EditFind->text().toUtf8();
    if (what.isEmpty()) return 0;
    const QByteArray with = EditReplace->text().toUtf8();
    int count = 0;
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    for (long from = 0;;) {
        const long length = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (from > length || SearchIn(what, from, length) < 0) break;
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(with.size()),
                                with.constData());
        // Continues after the inserted text, so a replacement that itself contains the pattern is
        // not matched again.
        from = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        ++count;
    }
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    MarkAllMatches();
    LabelFindCount->setText(count ? U("Заменено: %1").arg(count) : U("Не найдено"));
    return count;
}

// ---- go to line ----

void TFormJsonEditor::mGoToLineClick() {
    // Asks for a 1-based line number, starting at the caret's line; the range is at least 1..1, so
    // an empty document still gets a valid dialog.
    const int lines = int(SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    const long caret = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToLineDialog"));
    dialog.setWindowTitle(U("Перейти к строке"));
    dialog.setLabelText(U("Номер строки (1 – %1):").arg(lines));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, std::max(lines, 1));
    dialog.setIntValue(int(SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                   static_cast<unsigned long>(caret))) +
                       1);
    // Cancelling leaves the caret where it was.
    if (dialog.exec() != QDialog::Accepted) return;
    GoToLine(dialog.intValue());
}

void TFormJsonEditor::GoToLine(int line) {
    const long lines = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const unsigned long target =
        static_cast<unsigned long>(std::clamp<long>(line, 1, std::max(lines, 1L)) - 1);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, target);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, target);
    SynEdit1->setFocus();
}

// ---- caret, brackets, indentation ----

void TFormJsonEditor::UpdateCaretAndBraces() {
    // Shows the caret's 1-based line and column and refreshes the bracket highlight; bracket_ and
    // partner_ keep the highlighted positions, -1 when there is none.
    const long caret = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line =
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long lineStart =
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Counting characters rather than bytes makes a two-byte Cyrillic letter add one to the
    // column.
    const long column = SynEdit1->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS,
                                                static_cast<unsigned long>(lineStart), caret);
    LabelCaret->setText(U("Строка %1, столбец %2").arg(line + 1).arg(column + 1));

    // The bracket before the caret, else the one after it; the text is read only when there is one.
    auto bracketAt = [this](long pos) {
        const int c =
            int(SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(pos)));
        return c == '{' || c == '}' || c == '[' || c == ']';
    };
    // The byte before the caret is tried first: with the caret between "]" and "{", the "]" wins.
    long candidates[2] = {caret - 1, caret};
    long partnerOf = -1, partner = -1;
    bool bad = false;
    // Two one-byte reads decide first; the whole text view is fetched only when one neighbour is a
    // bracket.
    if ((caret > 0 && bracketAt(caret - 1)) || bracketAt(caret)) {
        const std::string_view text = EditorTextView();
        for (long pos : candidates) {
            // caret - 1 is -1 at the document start.
            if (pos < 0) continue;
            std::size_t p = 0;
            const auto match = TJsonOutline::MatchBracket(text, std::size_t(pos), p);
            // None also covers a bracket inside a string, in which case the other neighbour is
            // tried.
            if (match == TJsonOutline::Match::None) continue;
            partnerOf = pos;
            // Unmatched means no partner of the same kind at the same depth; only the bracket
            // itself is flagged.
            bad = match == TJsonOutline::Match::Unmatched;
            if (!bad) partner = long(p);
            break;
        }
    }
    bracket_ = partnerOf;
    partner_ = partner;
    // With no bracket both positions stay -1, which removes any highlight.
    if (bad)
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_BRACEBADLIGHT, static_cast<unsigned long>(partnerOf));
    else
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(partnerOf),
                                partner);
}

void TFormJsonEditor::IndentNewLine() {
    const long caret = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line =
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    if (line == 0) return;
    const long prevStart = SynEdit1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                   static_cast<unsigned long>(line - 1));
    const long prevEnd = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                                 static_cast<unsigned long>(line - 1));
    // Reads the previous line in place, without its break; the indent is computed before the text
    // changes, as the range pointer lasts only until a change.
    const char* prev = reinterpret_cast<const char*>(SynEdit1->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(prevStart), prevEnd - prevStart));
    if (!prev) return;
    const std::string indent =
        TJsonOutline::IndentAfter(std::string_view(prev, std::size_t(prevEnd - prevStart)), indentUnit_);
    // With an empty selection, REPLACESEL inserts at the caret and leaves the caret after the
    // indent.
    if (!indent.empty()) SynEdit1->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, indent.c_str());
}

// ---- live check ----

void TFormJsonEditor::TextModified() {
    // Changes made while settingText_ is set neither mark the text changed nor start a check.
    if (settingText_) return;
    // Any change of the text counts, not only keys: paste from a menu, drop, undo.
    TextChanged = true;
    // Every change bumps the generation, so a result computed for older text can be recognised and
    // dropped.
    ++textGeneration_;
    // start() restarts a running timer from zero, so a burst of changes yields one check after the
    // pause.
    if (LiveCheckEnabled) CheckTimer->start();
}

void TFormJsonEditor::RunLiveCheck() {
    // Also re-marks find matches, so the marks follow edits to the document. Texts under
    // kBackgroundCheckBytes are checked here on the GUI thread; larger ones go to a worker whose
    // result returns through CheckDone together with the generation it was taken at.
    CheckTimer->stop();
    if (PanelFind->isVisible()) MarkAllMatches();
    // One check at a time: when it ends it sees that the text moved on and starts again.
    if (checkThread_.joinable()) return;
    std::string text = EditorText();
    const unsigned long generation = textGeneration_;
    if (text.size() < kBackgroundCheckBytes) {
        ShowCheck(CheckConfigurationText(text, FileFormat()));
        return;
    }
    // The thread gets its own copy of the text and of the format, so the editor may change while
    // it runs.
    checkThread_ = std::thread([this, text = std::move(text), format = FileFormat(), generation] {
        // The lowest priority for this thread alone: on a busy machine typing comes first.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        TConfigCheck check = CheckConfigurationText(text, format);
        // Queued to the window; the destructor joins this thread before the window goes.
        QMetaObject::invokeMethod(
            this,
            [this, check = std::move(check), generation]() mutable {
                CheckDone(std::move(check), generation);
            },
            Qt::QueuedConnection);
    });
}

// Runs on the GUI thread: joins the finished worker and shows the result only if no change came
// after the text was taken. Otherwise it starts a fresh check, unless the timer will start one
// anyway.
void TFormJsonEditor::CheckDone(TConfigCheck check, unsigned long generation) {
    if (checkThread_.joinable()) checkThread_.join();
    if (generation == textGeneration_)
        ShowCheck(check);
    else if (!CheckTimer->isActive())
        RunLiveCheck();
}

// Waits until the current text is checked. A pending timer is fired at once, then each worker is
// joined and its queued CheckDone delivered; that may start another worker for newer text, and the
// loop ends when none is running.
void TFormJsonEditor::WaitForLiveCheck() {
    if (CheckTimer->isActive()) RunLiveCheck();
    while (checkThread_.joinable()) {
        checkThread_.join();
        // Delivers the queued CheckDone, a meta-call event, right away instead of through the
        // event loop.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TFormJsonEditor::ShowCheck(const TConfigCheck& check) {
    // Only what changed is touched: a restyled label or a redrawn margin would cost the
    // next keystroke its paint.
    lastCheck_ = check;
    // Keeps the result. The label turns red when the check failed or counted errors.
    const QString status = ToQString(check.StatusText());
    if (LabelCheck->text() != status) LabelCheck->setText(status);
    const QString colour =
        check.ok && check.counts.Errors == 0 ? QString() : QStringLiteral("color: rgb(200, 0, 0);");
    if (LabelCheck->styleSheet() != colour) LabelCheck->setStyleSheet(colour);
    ShowFindings(check);
    // -1 when the check passed or the fault has no text offset.
    const int line = check.ok || !check.hasPosition
                         ? -1
                         : int(SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                       static_cast<unsigned long>(check.textOffset)));
    // The marks move with their line as the text changes; they are set again only when the fault moved.
    if (line == errorLine_ &&
        (line < 0 || SynEdit1->markersAtLine(line) == ((1 << kErrorMarker) | (1 << kErrorLineMarker))))
        return;
    // Both markers are cleared everywhere before being set again, so at most one line carries
    // them.
    SynEdit1->markerDeleteAll(kErrorMarker);
    SynEdit1->markerDeleteAll(kErrorLineMarker);
    errorLine_ = line;
    if (line < 0) return;
    // errorLine_ records the marked line for the comparison on the next result.
    SynEdit1->markerAdd(errorLine_, kErrorMarker);
    SynEdit1->markerAdd(errorLine_, kErrorLineMarker);
}
