// The configuration editor: one controller's mqtt.json as highlighted JSON
// text, saved back as typed, with the hidden structured pages (MQTT server,
// building, blocks, HTTP) filled from the configuration model on loading.
#pragma once

#include <QDialog>
#include <vector>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "config/DEVICE_LIST.h"
#include "editor/TConfigCheck.h"
#include "editor/TTextFileCodec.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QStatusBar;
class QTabWidget;
class QTimer;
class QsciScintilla;
class TJSONValue;
class TJsonLexer;
class TRadioGroup;
struct ZOREN_OBJECT;
class DEVICE;
class MQT_OBJ;

class TFormJsonEditor final : public QDialog {
    Q_OBJECT
public:
    TFormJsonEditor(QWidget* owner, ZOREN_OBJECT* controller);
    ~TFormJsonEditor() override;

    // The window's state.
    std::string FilePath;
    ZOREN_OBJECT* Controller;
    std::unique_ptr<TJSONValue> JsonRoot;
    DEVICE_LIST Blocks;
    bool Updating = false;
    bool TextChanged = false;

    // Components.
    QMenuBar* MainMenu1;
    QMenu* mFile;
    QAction* mOpen;
    QAction* mSave;
    QAction* mSaveAs;
    QAction* mClose;
    QMenu* mEdit;
    QAction* mUndo;
    QAction* mRedo;
    QAction* mFind;
    QAction* mFindNext;
    QAction* mFindPrev;
    QAction* mReplace;
    QAction* mGoToLine;
    QTabWidget* PageControl1;
    QWidget* TabSheetJson;
    QWidget* TabSheetServer;
    QWidget* TabSheetBuilding;
    QWidget* TabSheetDevs;
    QWidget* TabSheetHttp;
    QsciScintilla* SynEdit1;
    TJsonLexer* SynMultiSyn1;
    // The find bar under the text, and the status line under it.
    QWidget* PanelFind;
    QLineEdit* EditFind;
    QCheckBox* CheckBoxMatchCase;
    QCheckBox* CheckBoxWholeWord;
    QPushButton* ButtonFindPrev;
    QPushButton* ButtonFindNext;
    QLabel* LabelFindCount;
    QPushButton* ButtonFindClose;
    QWidget* PanelReplace;
    QLineEdit* EditReplace;
    QPushButton* ButtonReplace;
    QPushButton* ButtonReplaceAll;
    QStatusBar* StatusBarJson;
    QLabel* LabelCheck;
    QLabel* LabelCaret;
    // Starts the live check after a pause in typing.
    QTimer* CheckTimer;
    QWidget* Panel2;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    QLineEdit* EditIP;
    QLineEdit* EditPort;
    QLineEdit* EditLogin;
    QLineEdit* EditPassword;
    QComboBox* ComboBoxQoS;
    QCheckBox* CheckBoxRetain;
    QCheckBox* CheckBoxAddTimestamp;
    QCheckBox* CheckBoxBuffering;
    QLineEdit* EditWillTopic;
    QLineEdit* EditWillMessage;

    QLineEdit* EditBuildingId;
    QLineEdit* EditBuildingType;
    QLineEdit* EditBuildingIp;
    QLineEdit* EditBuildingPort;
    QLineEdit* EditBuildingSerial;

    QLineEdit* EditLoginHttp;
    QLineEdit* EditPasswordHttp;

    // The blocks page.
    QSplitter* sSplitter1;
    QSplitter* sSplitter2;
    QWidget* PanelDevices;
    QListWidget* ListBoxDevices;
    QWidget* PanelMqttObj;
    QListWidget* ListBoxMqttObj;
    QWidget* PanelZoren;
    QCheckBox* CheckBoxMqtCNN;
    QCheckBox* CheckBoxMqtPVD;
    QCheckBox* CheckBoxMqtLVL;
    QCheckBox* CheckBoxMqtBTR;
    QCheckBox* CheckBoxMqtALR;
    QWidget* PanelVelt;
    TRadioGroup* RadioGroupShVeltSh;
    TRadioGroup* RadioGroupShVeltShType;
    QWidget* PanelUU;
    QLabel* LabelInternalParams;
    QListWidget* ListBoxInternalParams;
    QMenu* PopupMenuDev;
    QAction* pmDevAdd;
    QAction* pmDevDel;
    QMenu* PopupMenuTopics;
    QAction* pmTopicAdd;
    QAction* pmTopicDel;
    QAction* pmTopicEdit;

    // Handlers of the window.
    void FormShow();
    void FormClose();
    void FormResize();
    void SynEdit1KeyDown();
    void ButtonOKClick();
    void mOpenClick();
    void mSaveClick();
    void mSaveAsClick();
    void mCloseClick();
    void LoadDocument();
    // Keeps typed text the file does not hold as the file's draft (at every close).
    void KeepDraft();
    // Offers the file's draft, when there is one, in place of the loaded text.
    void OfferDraft();
    void FillBlockList();
    void HideBlockPanels();

    // Handlers and helpers of the blocks page.
    void ListBoxDevicesClick();
    void ListBoxMqttObjClick();
    void CheckBoxMqtCNNClick(QCheckBox* sender);
    void RadioGroupShVeltShClick();
    void RadioGroupShVeltShTypeClick();
    void ListBoxInternalParamsClick();
    void ListBoxInternalParamsDblClick();
    void pmDevAddClick();
    DEVICE* SelectedBlock() const;
    MQT_OBJ* SelectedObject() const;

    // Find and replace over the text, go to line.
    void mFindClick();
    void mReplaceClick();
    void CloseFindBar();
    // Selects the next (or previous) match after (before) the selection,
    // wrapping around the text; false when there is none.
    bool FindNext(bool backwards = false);
    // Replaces the selection when it is a match, then finds the next one.
    void ReplaceOnce();
    // Replaces every match as one undo step; returns how many.
    int ReplaceAll();
    void mGoToLineClick();
    void GoToLine(int line);  // 1-based

    // The live check: RunLiveCheck starts it now (on this thread for a small
    // text, else on a thread of its own); WaitForLiveCheck waits for a check
    // in flight and shows its result.
    void RunLiveCheck();
    // Whether a change of the text starts the check after a pause (on by default).
    bool LiveCheckEnabled = true;
    void WaitForLiveCheck();
    const TConfigCheck& LastCheck() const { return lastCheck_; }
    // The bracket marked at the caret and its partner (-1 when unmatched); -1, -1 when none.
    long MarkedBracket() const { return bracket_; }
    long MarkedPartner() const { return partner_; }
    // Texts for a byte offset of a document that is this large or larger are checked off this thread.
    static constexpr std::size_t kBackgroundCheckBytes = 64 * 1024;

    // The configuration check's findings in the text: underlines and margin
    // marks, the problems list under the text (Enter or a double click moves
    // the caret to a finding), F8 / Shift+F8, and hover texts.
    QTreeWidget* ListProblems = nullptr;
    // Moves the caret to the next (previous) finding after (before) the caret,
    // wrapping around; false when there is none.
    bool GoToFinding(bool backwards = false);
    // Moves the caret to the start of the finding shown in this row of the list.
    void OpenProblem(int row);
    // The tooltip at a text position: the messages of the findings there and
    // what the place means to the reading; empty when there is nothing to say.
    QString HoverText(long position) const;
    // Places the caret at a 1-based line and column (characters), shown.
    void GoToLineColumn(int line, int column);

    // The editor text as UTF-8 bytes, and its replacement (no undo history).
    std::string EditorText() const;
    // The same without a copy, valid until the text changes.
    std::string_view EditorTextView() const;
    void SetEditorText(std::string_view utf8);
    // The line marked after a read error, -1 when none.
    int ErrorLine() const { return errorLine_; }
    const TTextFileCodec::Format& FileFormat() const { return format_; }

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildJsonPage();
    void BuildServerPage();
    void BuildBuildingPage();
    void BuildDevicesPage();
    void BuildHttpPage();
    void BuildEditMenu();
    void BuildFindBar(QWidget* page);
    void ShowFindBar(bool replace);
    void MarkAllMatches();
    long SearchIn(const QByteArray& what, long from, long to) const;
    void TextModified();
    void UpdateCaretAndBraces();
    void ShowCheck(const TConfigCheck& check);
    void BuildProblemsList(QWidget* page);
    void ShowFindings(const TConfigCheck& check);
    void CheckDone(TConfigCheck check, unsigned long generation);
    void IndentNewLine();
    void FillServerAndHttpPages();
    void FillBuildingPage();
    // Writes the editor text to path in the file's encoding, atomically;
    // reports a failure and gives false, the old file staying as it was.
    bool WriteText(const std::string& path);
    void MarkReadError(std::string_view fileBytes, std::string_view message);
    void ClearErrorMark();
    QString StartFolder() const;

    TTextFileCodec::Format format_;
    int errorLine_ = -1;
    int panelDevicesWidth_ = 185;
    int panelMqttObjWidth_ = 185;
    bool loaded_ = false;
    bool settingText_ = false;
    std::string indentUnit_ = "\t";
    TConfigCheck lastCheck_;
    unsigned long textGeneration_ = 0;
    std::thread checkThread_;
    long bracket_ = -1;
    long partner_ = -1;
    std::vector<TEditorFinding> shownFindings_;
};

// The editor window while it exists.
extern TFormJsonEditor* FormJsonEditor;
