// The main window: the table of registered controllers and every command of
// the tool. It opens the settings document at creation and, at close, stores
// the register, its own state and the skin settings and writes the file.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class TRegisterLock;
class TSkinManager;

class TFormZorenMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormZorenMain(QWidget* parent = nullptr);
    ~TFormZorenMain() override;

    TSkinManager* sSkinManager1;
    QToolButton* sSkinProvider1;  // the skin-selection menu button in the menu bar's corner
    QTreeWidget* ListView1;
    QStatusBar* StatusBar1;
    std::array<QLabel*, 2> StatusBar1Panels;  // 250 and 50 pixels wide
    QMenuBar* MainMenu1;
    QMenu* PopupMenu1;
    QIcon AlphaImageList1;  // the one row picture, client_network
    bool SortAscending = false;
    // Whether this process may save the register (and with it the settings file).
    // False when another window or zoren-cli holds the register's lock: this window
    // then only shows the register, and every save path checks this flag.
    bool MaySaveRegister = false;

    // Main menu.
    QAction* mExit;
    QAction* mCheckUpgrade;
    QAction* mAbout;
    // Main-menu "Сервис": the commands beyond the register's own (history, fleet, register
    // exchange). The same commands for the selected row follow the context menu's last separator.
    QMenu* mService;
    // Context menu of the table, in menu order.
    QAction* pmReadConfig;
    QAction* mEditConfig;
    QAction* pmPutConfig;
    QAction* mEdit;
    QAction* mAdd;
    QAction* mDelete;
    QAction* pmUp;
    QAction* pmDown;
    QAction* pmOpenFolder;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Writes the settings file now, as the close would write it, and keeps the
    // run going; every confirmed change of the register is saved through here.
    void SaveSettingsNow();
    void FillList();
    void LoadSkinSettings();

    void mExitClick();
    void mAddClick();
    void mEditClick();
    void mDeleteClick();
    void pmUpClick();
    void pmDownClick();
    void pmOpenFolderClick();
    void mEditConfigClick();
    void pmReadConfigClick();
    void pmPutConfigClick();
    void mCheckUpgradeClick();
    void mAboutClick();
    void ListView1ColumnClick(int column);

    // Fills "Сервис" and the context menu's tail (ServiceCommands.cpp).
    void BuildServiceCommands();

    // Index of the selected row, or -1.
    int SelectedRow() const;
    // Selects the row, or none when it does not exist.
    void SelectRow(int row);

    // Showing restores the stored bounds first, before the system window exists,
    // so that the stored corner is taken as the frame's corner.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The close's writes into IniFile, in the close's order.
    void StoreSettings();

    bool closed_ = false;
    std::unique_ptr<TRegisterLock> registerLock_;
    bool readOnlyNoticeShown_ = false;
    // Controller folders still to be swept of interrupted saves' temporary files and
    // made private: done in slices once the window is up, so a large register does not delay it.
    std::vector<std::string> leftoverFolders_;
    void SweepLeftovers();
};

// The one main window while it exists.
extern TFormZorenMain* FormZorenMain;
