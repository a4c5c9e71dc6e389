// The compare view: two documents as one unified, highlighted, read-only
// text, removed lines on red, added ones on green, with both line numbers in
// the margin and a step from change to change.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "history/LineDiff.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QsciScintilla;
class TJsonLexer;

class TFormDiff final : public QDialog {
    Q_OBJECT
public:
    explicit TFormDiff(QWidget* owner);
    ~TFormDiff() override;

    // Shows how oldBytes became newBytes; the labels (1251) name the two sides.
    // Compared as CheckBoxExact says; toggling it compares again.
    void ShowDiff(std::string_view oldLabel, std::string oldBytes, std::string_view newLabel,
                  std::string newBytes);

    QLabel* LabelOld;
    QLabel* LabelNew;
    QLabel* LabelChanges;
    QLabel* LabelNote;         // the line breaks and encodings that differ; hidden when none
    QCheckBox* CheckBoxExact;  // compare bytes with their breaks instead of decoded lines
    QsciScintilla* SynEdit1;
    TJsonLexer* SynMultiSyn1;
    QPushButton* ButtonPrev;
    QPushButton* ButtonNext;
    QPushButton* ButtonClose;

    void ButtonNextClick();
    void ButtonPrevClick();

    const std::vector<TDiffLine>& Script() const { return script_; }
    // Index of the change the view stands on, -1 before the first step.
    int CurrentChange() const { return current_; }
    int ChangeCount() const { return int(starts_.size()); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Compare();
    void GoToChange(int index);
    void ShowPosition();

    std::string oldBytes_, newBytes_;
    std::vector<TDiffLine> script_;
    std::vector<std::size_t> starts_;
    int current_ = -1;
    bool shown_ = false;
};

// The compare view while it exists.
extern TFormDiff* FormDiff;
