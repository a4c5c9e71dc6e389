// The history window of one controller: its versions newest first, the
// chosen one shown highlighted, compare with mqtt.json or between two
// versions, and restore.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "editor/ConfigDrafts.h"
#include "history/ConfigHistory.h"
#include "registry/ZOREN_OBJECT.h"

class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QsciScintilla;
class TJsonLexer;

class TFormHistory final : public QDialog {
    Q_OBJECT
public:
    TFormHistory(QWidget* owner, const ZOREN_OBJECT& controller);
    ~TFormHistory() override;

    ZOREN_OBJECT Controller;
    std::vector<THistoryVersion> Versions;  // newest first, in the list's order

    QSplitter* Splitter1;
    QTreeWidget* ListView1;
    // The unsaved texts the editor kept for mqtt.json, apart from the versions; hidden when none.
    QTreeWidget* ListViewDrafts;
    std::vector<TDraft> Drafts;  // newest first, in the list's order
    QsciScintilla* SynEdit1;
    TJsonLexer* SynMultiSyn1;
    QLabel* LabelInfo;
    QPushButton* ButtonCompareCurrent;
    QPushButton* ButtonCompareVersions;
    QPushButton* ButtonRestore;
    QPushButton* ButtonClose;

    // Reads the versions again and fills the list; the first row is chosen.
    void FillList();
    void ListView1Change();
    void ListViewDraftsChange();
    void ButtonCompareCurrentClick();
    void ButtonCompareVersionsClick();
    void ButtonRestoreClick();

    // Rows of the chosen versions, in list order.
    std::vector<int> SelectedRows() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the compare view of two documents.
    void ShowCompare(const std::string& oldLabel, std::string oldBytes, const std::string& newLabel,
                     std::string newBytes);
    std::string VersionLabel(const THistoryVersion& version) const;
    bool ReadVersion(const THistoryVersion& version, std::string& bytes);
    bool shown_ = false;
};

// The history window while it exists.
extern TFormHistory* FormHistory;

// Local time of a version as the window shows it: "dd.MM.yyyy hh:mm:ss.zzz".
QString HistoryLocalTime(long long timeMs);
