/*
 * Builds the main window; FormCreate then takes the register's lock, opens the settings document,
 * loads the register into the table and schedules a sweep of the controller folders. Every command
 * that changes the register follows one path: change ObjectList, refill the table with FillList,
 * reselect with SelectRow, then write the file with SaveSettingsNow. MaySaveRegister is decided
 * once from the lock and gates every write. closed_ lets the close store settings at most once and
 * stops later saves. The run-ending hooks reach the window only through the global FormZorenMain.
 */
#include "app/TFormZorenMain.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <string>

#include "app/ClientNetworkIcon.h"
#include "app/RaiseOnCall.h"
#include "app/TRegisterRow.h"
#include "app/TRunEnding.h"
#include "app/TSkinManager.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "editor/EditConfiguration.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigTransfer.h"
#include "platform/FileSystem.h"
#include "platform/ProgramTree.h"
#include "platform/SaveLeftovers.h"
#include "platform/Shell.h"
#include "registry/TFormEditor.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "storage/FormState.h"
#include "storage/RegisterLock.h"
#include "update/ApplicationTerminate.h"
#include "update/UpdateCommands.h"

// The destructor clears this only when it still points at the window being destroyed.
TFormZorenMain* FormZorenMain = nullptr;

namespace {

struct Column {
    std::string_view caption;
    Qt::Alignment alignment;
    int width;
};

// Holds one entry per table column in column order: header caption, alignment and starting width.
// The constructor and FillList both index it from 0 to 6, so it must keep seven entries.
const Column kColumns[] = {
    {"", Qt::AlignHCenter, 32},           {"№"_w, Qt::AlignHCenter, 50},
    {"Название"_w, Qt::AlignLeft, 250},   {"IP Адрес"_w, Qt::AlignHCenter, 120},
    {"ID"_w, Qt::AlignHCenter, 80},       {"MQTT"_w, Qt::AlignHCenter, 50},
    {"Примечание"_w, Qt::AlignLeft, 250},
};

// Centres the row picture of the first column, which has no text.
class TCentredIconDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
    }
};

// Shown once by a window that found the register locked by another one.
constexpr std::string_view kReadOnlyNotice =
    "Реестр контроллеров уже открыт в другом окне программы.\n"
    "Это окно только для просмотра: изменения реестра и настроек не будут сохранены."_w;

// Returns the running program's folder with its trailing slash: "app/bin/zoren" gives "app/bin/".
// A path with no slash gives "./".
std::string ExecutableFolder() {
    std::string exe = fs1251::ProgramFilePath();
    std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

}  // namespace

TFormZorenMain::TFormZorenMain(QWidget* parent) : QMainWindow(parent) {
    // Both hooks test the global first, so a run ending after the window is gone does nothing
    // here.
    TRunEnding::CloseMainWindow = [] {
        if (FormZorenMain) FormZorenMain->close();
    };
    TRunEnding::SaveMainSettings = [] {
        if (FormZorenMain) FormZorenMain->SaveSettingsNow();
    };
    setObjectName(QStringLiteral("FormZorenMain"));
    setWindowTitle(ToQString("Конфигурация ЗОРЕН-RF в режиме MQTT"_w));
    setFont(TahomaFont(13));
    AlphaImageList1 = ClientNetworkIcon();

    DataFolder = MakeDataFolder("ZorEN_MQTT");
    // The Objects folder is created and made private on every start, before the register is
    // loaded.
    fs1251::CreateDir(DataFolder + "Objects");
    fs1251::MakePrivate(DataFolder + "Objects");

    sSkinManager1 = new TSkinManager(this);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(7);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setItemDelegateForColumn(0, new TCentredIconDelegate(ListView1));
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(false);
    QTreeWidgetItem* header = ListView1->headerItem();
    for (int i = 0; i < 7; ++i) {
        header->setText(i, ToQString(kColumns[i].caption));
        header->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        ListView1->setColumnWidth(i, kColumns[i].width);
    }
    setCentralWidget(ListView1);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TFormZorenMain::ListView1ColumnClick);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (mEdit->isEnabled()) mEditClick();  // off while an operation runs over the register
    });

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // Makes two labels. The first is fixed at 250 pixels and the second takes the rest of the bar
    // (stretch 1); the update check writes its result into the second.
    for (int i = 0; i < 2; ++i) {
        StatusBar1Panels[i] = new QLabel(StatusBar1);
        StatusBar1Panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        StatusBar1Panels[i]->setMinimumHeight(19);
    }
    StatusBar1Panels[0]->setFixedWidth(250);
    StatusBar1Panels[1]->setMinimumWidth(50);
    StatusBar1->addWidget(StatusBar1Panels[0]);
    StatusBar1->addWidget(StatusBar1Panels[1], 1);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(ToQString("Файл"_w));
    mExit = file->addAction(ToQString("Выход"_w), this, &TFormZorenMain::mExitClick);
    mService = MainMenu1->addMenu(ToQString("Сервис"_w));
    mService->setObjectName(QStringLiteral("mService"));
    QMenu* help = MainMenu1->addMenu(ToQString("Помошь"_w));
    mCheckUpgrade =
        help->addAction(ToQString("Проверить обновление ..."_w), this, &TFormZorenMain::mCheckUpgradeClick);
    help->addSeparator();
    mAbout = help->addAction(ToQString("О программе ..."_w), this, &TFormZorenMain::mAboutClick);

    sSkinProvider1 = new QToolButton(MainMenu1);
    sSkinProvider1->setObjectName(QStringLiteral("sSkinProvider1"));
    sSkinProvider1->setText(ToQString("Оформление"_w));
    sSkinProvider1->setToolTip(ToQString("Выбор оформления"_w));
    sSkinProvider1->setAutoRaise(true);
    sSkinProvider1->setPopupMode(QToolButton::InstantPopup);
    sSkinProvider1->setMenu(sSkinManager1->MakeSkinMenu(sSkinProvider1));
    MainMenu1->setCornerWidget(sSkinProvider1, Qt::TopRightCorner);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pmReadConfig = PopupMenu1->addAction(ToQString("Прочитать конфигурацию ..."_w), this,
                                         &TFormZorenMain::pmReadConfigClick);
    mEditConfig = PopupMenu1->addAction(ToQString("Редактировать конфигурацию ..."_w), this,
                                        &TFormZorenMain::mEditConfigClick);
    pmPutConfig = PopupMenu1->addAction(ToQString("Записать  конфигурацию ..."_w), this,
                                        &TFormZorenMain::pmPutConfigClick);
    PopupMenu1->addSeparator();
    mEdit = PopupMenu1->addAction(ToQString("Изменить ..."_w), this, &TFormZorenMain::mEditClick);
    mAdd = PopupMenu1->addAction(ToQString("Добавить ..."_w), this, &TFormZorenMain::mAddClick);
    mDelete = PopupMenu1->addAction(ToQString("Удалить ..."_w), this, &TFormZorenMain::mDeleteClick);
    PopupMenu1->addSeparator();
    pmUp = PopupMenu1->addAction(ToQString("Переместить вверх"_w), this, &TFormZorenMain::pmUpClick);
    pmDown = PopupMenu1->addAction(ToQString("Переместить вниз"_w), this, &TFormZorenMain::pmDownClick);
    PopupMenu1->addSeparator();
    pmOpenFolder =
        PopupMenu1->addAction(ToQString("Открыть папку ..."_w), this, &TFormZorenMain::pmOpenFolderClick);
    // Called after the context menu's own actions, so the service commands come after its last
    // separator. It also runs before FormCreate, which looks one of them up by name.
    BuildServiceCommands();
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });

    // Designed bounds: the top-left corner, a client area of 856 x 448 below the menu.
    move(0, 0);
    // The menu bar's height is added so the client area below it is the full 448 pixels.
    resize(856, 448 + MainMenu1->sizeHint().height());
    // Runs only after the table, menus and skin manager exist, since it uses all of them.
    FormCreate();
}

TFormZorenMain::~TFormZorenMain() {
    if (FormZorenMain == this) FormZorenMain = nullptr;
}

void TFormZorenMain::FormCreate() {
    // The lock comes before the load, so the register read is the one last saved.
    registerLock_ = std::make_unique<TRegisterLock>();
    std::string lockError;
    // A lock file that cannot be opened at all (an unwritable folder) does not
    // stop saving, which then fails or succeeds on its own as before.
    MaySaveRegister = registerLock_->TryAcquire(DataFolder, lockError) || !lockError.empty();
    // Only the lock's holder answers the raise calls that a read-only copy sends through
    // CallHolderWindow.
    if (registerLock_->Held()) AnswerRaiseCalls(this, DataFolder);
    // The import action is found by name, since BuildServiceCommands creates it; a null result,
    // when no action has that name, is skipped.
    if (!MaySaveRegister) {
        // Changes made here would vanish at the close: the commands that make them are off.
        for (QAction* a : {mAdd, mEdit, mDelete, pmUp, pmDown, findChild<QAction*>(QStringLiteral("mImportRegister"))})
            if (a) a->setEnabled(false);
        setWindowTitle(windowTitle() + ToQString(" (только просмотр)"_w));
    }
    // The settings document must be open before the skin settings, the column widths and the
    // register are read from it.
    OpenIniFile("ZorEN_MQTT.ini");
    LoadSkinSettings();
    ReadColumns("ListView", ListView1);
    ObjectList.Load(*IniFile);
    FillList();
    // Temporary files of saves that a kill or a power cut interrupted; a second copy
    // leaves them alone, since they may be the lock holder's save in progress.
    if (MaySaveRegister) {
        fs1251::RemoveSaveLeftovers(IniFile->FileName);
        fs1251::RemoveSaveLeftovers(DataFolder + "setup.exe");
    }
    // The same slices make the folders an older version left readable by everyone private.
    for (int i = ObjectList.Count() - 1; i >= 0; --i) {
        // The walk runs from the last controller down, so leftoverFolders_ ends with the first
        // controller's folder. The sweep pops from the back and therefore works in register order.
        const ZOREN_OBJECT& controller = *ObjectList.Get(i);
        // Only folders that pass CheckConfigurationFolder are swept; its error text is discarded.
        if (std::string ignored; CheckConfigurationFolder(controller, ignored))
            leftoverFolders_.push_back(controller.Path);
    }
    // A second after the window is up: before its first paint it would only delay it.
    if (!leftoverFolders_.empty()) QTimer::singleShot(1000, this, &TFormZorenMain::SweepLeftovers);
}

void TFormZorenMain::SweepLeftovers() {
    // Handles at most 200 folders per call, then queues itself again with a zero delay so other
    // events run between slices. For example, 450 folders take three calls: 200, 200 and 50.
    for (int n = 0; n < 200 && !leftoverFolders_.empty(); ++n) {
        fs1251::MakeTreePrivate(leftoverFolders_.back(), 1);  // the folder, mqtt.json, history/
        // A read-only copy only tightens permissions and leaves removal of temporary files to the
        // lock's holder.
        if (MaySaveRegister) fs1251::RemoveSaveLeftovers(ConfigurationFile(leftoverFolders_.back()));
        leftoverFolders_.pop_back();
    }
    if (!leftoverFolders_.empty()) QTimer::singleShot(0, this, &TFormZorenMain::SweepLeftovers);
}

void TFormZorenMain::FormShow() { RestoreFormState(this); }

void TFormZorenMain::FormClose() {
    // Works once only. A second close, or a close before the settings document was opened, does
    // nothing.
    if (closed_ || !IniFile) return;
    closed_ = true;
    if (!MaySaveRegister) {
        // The lock's holder saves the register; the stale copy of this run must not land over it.
        IniFile->Modified = false;
        CloseIniFile();
        return;
    }
    // The settings are stored into the document before it is closed.
    StoreSettings();
    CloseIniFile();
}

void TFormZorenMain::StoreSettings() {
    WriteColumns("ListView", ListView1);
    ObjectList.Save(*IniFile);
    SaveFormState(this);
    IniFile->WriteString("Skin", "SkinName", sSkinManager1->SkinName());
    IniFile->WriteString("Skin", "SkinDir", sSkinManager1->SkinDirectory());
}

void TFormZorenMain::SaveSettingsNow() {
    // Uses the same guards as FormClose, so nothing is written after the close or by a read-only
    // copy.
    if (closed_ || !IniFile || !MaySaveRegister) return;
    StoreSettings();
    // A failure keeps the document modified; the close tries again.
    IniFile->Save();
}

void TFormZorenMain::setVisible(bool visible) {
    // FormShow runs only on the step from hidden to shown, before the base class shows the window.
    if (visible && !isVisible()) FormShow();
    QMainWindow::setVisible(visible);
    if (visible && !MaySaveRegister && !readOnlyNoticeShown_) {
        readOnlyNoticeShown_ = true;
        // The notice is queued with a zero delay so it appears after the window is on screen; the
        // flag limits it to the first show.
        QTimer::singleShot(0, this, [this] {
            ShowInfoMessage(this, kReadOnlyNotice, "Внимание"_w);
            // Then the window the engineer works in comes forward.
            CallHolderWindow(DataFolder);
        });
    }
}

void TFormZorenMain::closeEvent(QCloseEvent* event) {
    // After the installer has been started the run ends without storing anything.
    if (QuitWithoutSaving) {
        event->accept();
        return;
    }
    // A close from outside while a command still runs (a session's end closes every
    // window at once): the modal windows go first, then this one, in that order.
    if (RunEnding && TRunEnding::CommandRunning()) {
        // Ignoring the event keeps the window open while Request closes the modal windows first.
        event->ignore();
        RunEnding->Request();
        return;
    }
    FormClose();
    event->accept();
}

void TFormZorenMain::LoadSkinSettings() {
    // "Skins" beside the program, or in the installed tree's data folder.
    std::string beside = ProgramSkinFolder(ExecutableFolder());
    // A Skins folder beside the program wins over the stored SkinDir. The stored skin name
    // defaults to the manager's current one.
    if (!beside.empty())
        sSkinManager1->SetSkinDirectory(beside);
    else
        sSkinManager1->SetSkinDirectory(IniFile->ReadString("Skin", "SkinDir", DataFolder + "Skins"));
    sSkinManager1->SetSkinName(IniFile->ReadString("Skin", "SkinName", sSkinManager1->SkinName()));
}

void TFormZorenMain::FillList() {
    // The array is built once and kept static because every TRegisterRow holds a reference to it,
    // not a copy.
    static const std::array<Qt::Alignment, 7> alignments = [] {
        std::array<Qt::Alignment, 7> a;
        for (std::size_t c = 0; c < a.size(); ++c) a[c] = kColumns[c].alignment;
        return a;
    }();
    const int count = ObjectList.Count();
    // Rows are reused up to the shorter of table and register. With 10 rows and a register of 8,
    // it keeps 8 and deletes 2 from the end; with 12, it keeps 10 and adds 2.
    int kept = std::min(count, ListView1->topLevelItemCount());
    ListView1->setUpdatesEnabled(false);
    // The rows there are show the register again (after a sort, a move, an edit); a full
    // refill of 10,000 rows costs many times more.
    for (int i = 0; i < kept; ++i) {
        auto* row = ListView1->topLevelItem(i)->type() == TRegisterRow::Type
                        ? static_cast<TRegisterRow*>(ListView1->topLevelItem(i))
                        : nullptr;
        // A single row that is not a TRegisterRow, or that has become ordinary, cancels reuse for
        // the whole table, which is then cleared and rebuilt.
        if (!row || !row->Show(i, *ObjectList.Get(i))) {
            kept = 0;
            break;
        }
    }
    if (kept == 0) {
        ListView1->clear();
    } else {
        while (ListView1->topLevelItemCount() > kept)
            delete ListView1->takeTopLevelItem(ListView1->topLevelItemCount() - 1);
        QAbstractItemModel* model = ListView1->model();
        // Show changes a row's fields without telling the model. The view is therefore told that
        // the whole kept block changed: rows 0 to kept-1, columns 0 to 6.
        emit model->dataChanged(model->index(0, 0), model->index(kept - 1, 6));
        // As after a refill: nothing current, the list scrolled to its top.
        ListView1->scrollToTop();
    }
    QList<QTreeWidgetItem*> rows;
    // count - kept is never negative, because kept is at most count.
    rows.reserve(count - kept);
    for (int i = kept; i < count; ++i)
        rows.append(new TRegisterRow(i, *ObjectList.Get(i), AlphaImageList1, alignments));
    ListView1->addTopLevelItems(rows);
    // Leaves nothing current or selected; callers reselect with SelectRow.
    ListView1->setCurrentItem(nullptr);
    ListView1->clearSelection();
    ListView1->setUpdatesEnabled(true);
}

int TFormZorenMain::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Gives -1 when nothing is selected. The handlers pass the result to ObjectList.Get and stop
    // when it returns null.
    return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void TFormZorenMain::SelectRow(int row) {
    // A row outside the table, -1 included, gives a null item; the current item is then cleared
    // and nothing is selected.
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    ListView1->setCurrentItem(item);
    if (!item) return;
    item->setSelected(true);
    ListView1->scrollToItem(item);
}

void TFormZorenMain::mExitClick() { close(); }

void TFormZorenMain::mAddClick() {
    auto editor = std::make_unique<TFormEditor>(this);
    // FormEditor points at the open editor only while exec runs; it is set back to null right
    // after the editor is destroyed.
    FormEditor = editor.get();
    int n = ObjectList.Count();
    // The new record goes in at index n, the count before the add. A cancel deletes it again so no
    // unconfirmed controller stays in the register.
    editor->SetObject(ObjectList.New());
    if (editor->exec() == QDialog::Accepted) {
        FillList();
        SelectRow(n);
        SaveSettingsNow();
    } else {
        ObjectList.Delete(n);
    }
    editor.reset();
    FormEditor = nullptr;
}

void TFormZorenMain::mEditClick() {
    int i = SelectedRow();
    // No selection or an unknown index gives null, and the command does nothing.
    ZOREN_OBJECT* object = ObjectList.Get(i);
    if (!object) return;
    auto editor = std::make_unique<TFormEditor>(this);
    FormEditor = editor.get();
    editor->SetObject(object);
    if (editor->exec() == QDialog::Accepted) {
        FillList();
        SelectRow(i);
        SaveSettingsNow();
    }
    editor.reset();
    FormEditor = nullptr;
}

void TFormZorenMain::mDeleteClick() {
    int i = SelectedRow();
    if (!ObjectList.Get(i)) return;
    ObjectList.Delete(i);
    FillList();
    // The row above the deleted one becomes selected; deleting the first row leaves nothing
    // selected.
    if (i > 0) SelectRow(i - 1);
    SaveSettingsNow();
}

void TFormZorenMain::pmUpClick() {
    int i = SelectedRow();
    // The first row cannot move up, just as pmDownClick stops at the last row.
    if (!ObjectList.Get(i) || i == 0) return;
    ObjectList.Exchange(i - 1, i);
    FillList();
    SelectRow(i - 1);
    SaveSettingsNow();
}

void TFormZorenMain::pmDownClick() {
    int i = SelectedRow();
    if (!ObjectList.Get(i) || i >= ObjectList.Count() - 1) return;
    ObjectList.Exchange(i, i + 1);
    FillList();
    SelectRow(i + 1);
    SaveSettingsNow();
}

void TFormZorenMain::pmOpenFolderClick() {
    const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow());
    // A controller never confirmed in the editor has no folder; the shell would open some other one.
    if (!object || object->Path.empty()) return;
    if (std::string error; !CheckConfigurationFolder(*object, error)) {
        ShowErrorMessage(this, error, "Ошибка"_w);
        return;
    }
    // The folder is created before opening it, so the shell always receives an existing folder.
    fs1251::CreateDir(object->Path);
    OpenFolderInShell(object->Path);
}

void TFormZorenMain::mEditConfigClick() {
    if (ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) EditConfiguration(this, *object);
}

void TFormZorenMain::pmReadConfigClick() {
    if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) ReadConfiguration(this, *object);
}

void TFormZorenMain::pmPutConfigClick() {
    if (const ZOREN_OBJECT* object = ObjectList.Get(SelectedRow())) PutConfiguration(this, *object);
}

void TFormZorenMain::mCheckUpgradeClick() {
    // The result text of the update check goes into the status bar's second panel.
    StatusBar1Panels[1]->setText(ToQString(CheckForUpdate(this, false)));
}

void TFormZorenMain::mAboutClick() { ShowAboutBox(this); }

void TFormZorenMain::ListView1ColumnClick(int column) {
    // The direction flips on every header click, including clicks on columns 0 and 1, which are
    // not sorted.
    SortAscending = !SortAscending;
    if (column < 2 || column > 6) return;
    // The selected record is remembered by address and found again with IndexOf after the sort has
    // moved it.
    const ZOREN_OBJECT* selected = ObjectList.Get(SelectedRow());
    ObjectList.Sort(column, SortAscending);
    FillList();
    if (selected) SelectRow(ObjectList.IndexOf(selected));
    // A sort changes the register's order, so it is saved like any other change.
    SaveSettingsNow();
}
