// The configuration editor window, its hidden structured pages and the blocks page handlers.
#include "editor/TFormJsonEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>

#include "config/BUILDING_DATA.h"
#include "config/ConfigurationDocument.h"
#include "config/DEVICE_VELT.h"
#include "config/MAIN_DATA.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "dialogs/ButtonCentring.h"
#include "editor/AskUnencodable.h"
#include "editor/TFormAddDev.h"
#include "editor/TJsonOutline.h"
#include "editor/TJsonLexer.h"
#include "editor/TRadioGroup.h"
#include "exchange/ConfigExchange.h"
#include "editor/ConfigDrafts.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/AppSettings.h"
#include "storage/FormState.h"

// The editor window pointer shared with the rest of the program; nothing in this file assigns it.
TFormJsonEditor* FormJsonEditor = nullptr;

namespace {

// Settings section holding the window's panel widths and last page.
constexpr std::string_view kSection = "FormJsonEditor";
// Margin triangle for the line of a JSON read error; marker 1 tints the same line's background.
constexpr int kErrorMarker = 0;
constexpr int kErrorLineMarker = 1;
// The find bar's highlight; the finding squiggles use the three indicator numbers after it.
constexpr int kFindIndicator = QsciScintillaBase::INDIC_CONTAINER;
// Pause after the last start of CheckTimer before the live check runs.
constexpr int kCheckPauseMs = 400;
// Packs a colour as Scintilla expects, red in the low byte. For example, Colour(255, 200, 0)
// becomes 255 + 200 * 256 = 51455.
long Colour(int r, int g, int b) { return long(r | (g << 8) | (b << 16)); }

// Every Russian caption in this file passes through here, since the source literals are UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// One MQTT-controller check box: tag is stored on the box as a property and passed with the topic,
// code is the topic key, and caption is the label.
struct MqtBox {
    int tag;
    const char* code;
    const char* caption;
};
// The order must match the five CheckBoxMqt pointers filled in BuildDevicesPage, which are
// assigned by index.
constexpr MqtBox kMqtBoxes[] = {
    {1, "CNN", "Текущий способ подключения к серверу"}, {2, "PVD", "Провайдер подключения"},
    {3, "LVL", "Уровень сигнала (для GSM GPRS) в %"},   {4, "BTR", "Уровень заряда АКБ в %"},
    {5, "ALR", "Сигнализация о неисправности"},
};

// Looks a tag up in kMqtBoxes; for example, tag 3 gives "LVL". An unknown tag gives nullptr, and
// callers return early on it.
const char* CodeOfTag(int tag) {
    for (const auto& b : kMqtBoxes)
        if (b.tag == tag) return b.code;
    return nullptr;
}

// Names the edit so it can be found by object name, then adds it as a labelled row of the form.
QLineEdit* AddField(QFormLayout* form, QWidget* parent, const char* name, const char* label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(U(label), edit);
    return edit;
}

// The check box carries its own caption, so its form row has an empty label.
QCheckBox* AddCheck(QFormLayout* form, QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(U(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(QString(), box);
    return box;
}

QFormLayout* NewForm(QWidget* page) {
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// The offscreen and minimal platforms have no native file dialog, so Qt's own dialog is used
// there.
bool NativeDialogsUnusable() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

// Where the unsaved text of a file is kept: beside the controller's history for
// its mqtt.json, in the data folder for any other file.
std::string DraftFolderOf(const ZOREN_OBJECT* controller, const std::string& file) {
    // The controller's folder is used only when the file is exactly that controller's
    // configuration file; any other path goes to the general draft folder.
    if (controller && !controller->Path.empty() && file == ConfigurationFile(controller->Path))
        return ControllerDraftFolder(controller->Path);
    // Without a data folder (a window test of its own) there is nowhere private to keep it.
    return DataFolder.empty() ? std::string() : OtherDraftFolder(DataFolder);
}

}  // namespace

// Builds the menu, the five pages and the button panel, then restores splitter widths and hides
// every page but the JSON text. No file is read here: LoadDocument runs on the first show, once
// FilePath has been set.
TFormJsonEditor::TFormJsonEditor(QWidget* owner, ZOREN_OBJECT* controller)
    : QDialog(owner), Controller(controller), JsonRoot(std::make_unique<TJSONValue>()) {
    setObjectName(QStringLiteral("FormJsonEditor"));
    // Only the system menu's close box, as designed; no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Left empty on purpose; setVisible shows a blank title instead of the application's name.
    setWindowTitle(QString());
    setFont(TahomaFont(13));
    // Starting size only; RestoreFormState on the first show may replace it.
    resize(776, 467);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    mFile = MainMenu1->addMenu(U("Файл"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mOpen = mFile->addAction(U("Открыть ..."));
    mOpen->setObjectName(QStringLiteral("mOpen"));
    mSave = mFile->addAction(U("Сохранить"));
    mSave->setObjectName(QStringLiteral("mSave"));
    mSaveAs = mFile->addAction(U("Сохранить как ..."));
    mSaveAs->setObjectName(QStringLiteral("mSaveAs"));
    mFile->addSeparator();
    mClose = mFile->addAction(U("Выход"));
    mClose->setObjectName(QStringLiteral("mClose"));
    layout->setMenuBar(MainMenu1);
    connect(mOpen, &QAction::triggered, this, &TFormJsonEditor::mOpenClick);
    connect(mSave, &QAction::triggered, this, &TFormJsonEditor::mSaveClick);
    connect(mSaveAs, &QAction::triggered, this, &TFormJsonEditor::mSaveAsClick);
    connect(mClose, &QAction::triggered, this, &TFormJsonEditor::mCloseClick);
    BuildEditMenu();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    // The JSON page must be added first: the constructor and the tab redirect rely on it being
    // index 0.
    BuildJsonPage();
    BuildServerPage();
    BuildBuildingPage();
    BuildDevicesPage();
    BuildHttpPage();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    // The buttons sit in Panel2 by fixed geometry, with no layout; FormResize sets their x so they
    // stay centred.
    ButtonOK = new QPushButton(QStringLiteral("OK"), Panel2);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(U("Отмена"), Panel2);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* b : {ButtonOK, ButtonCancel}) {
        b->setGeometry(0, 8, 75, 25);
        // With no auto-default button, Enter in the editor never closes the dialog.
        b->setAutoDefault(false);
    }
    layout->addWidget(Panel2);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormJsonEditor::ButtonOKClick);
    // Cancel closes without asking; done() still keeps unsaved text as a draft.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Layout kept in the settings document; the window always opens on the JSON page.
    const int devicesWidth = IniFile ? IniFile->ReadInteger(kSection, "PanelDevices", 185) : 185;
    const int objectsWidth = IniFile ? IniFile->ReadInteger(kSection, "PanelMqttObj", 185) : 185;
    // The page is never laid out while its tab is hidden, so the splitters keep
    // the widths themselves and only a moved splitter changes them.
    panelDevicesWidth_ = devicesWidth;
    panelMqttObjWidth_ = objectsWidth;
    // Gives the hidden splitter a real width before setSizes, so the sizes are not scaled down
    // from zero. With the defaults that width is 185 + 185 + 400 = 770.
    sSplitter1->resize(devicesWidth + objectsWidth + 400, 400);
    // The outer splitter splits into the blocks list and the rest; the inner one splits into the
    // objects list and the panels.
    sSplitter1->setSizes({devicesWidth, objectsWidth + 400});
    sSplitter2->setSizes({objectsWidth, 400});
    // Only a user's drag changes the stored widths, which FormClose writes back to the settings.
    connect(sSplitter1, &QSplitter::splitterMoved, this,
            [this] { panelDevicesWidth_ = sSplitter1->sizes().value(0); });
    connect(sSplitter2, &QSplitter::splitterMoved, this,
            [this] { panelMqttObjWidth_ = sSplitter2->sizes().value(0); });
    HideBlockPanels();
    // The server, building, devices and HTTP pages are built and filled but never shown as tabs.
    for (QWidget* page : {TabSheetServer, TabSheetBuilding, TabSheetDevs, TabSheetHttp})
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    PageControl1->setCurrentIndex(0);
    // Ctrl+Tab, Ctrl+PageDown and the wheel still step onto hidden tabs: step straight back.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0 && !PageControl1->isTabVisible(index)) PageControl1->setCurrentIndex(0);
    });
    // Typing goes into the text from the first key.
    SynEdit1->setFocus();
    // Centres OK and Cancel once before the first resize event.
    FormResize();
}

TFormJsonEditor::~TFormJsonEditor() {
    // The live check may still be running on its own thread; destroying a joinable std::thread
    // would end the program.
    if (checkThread_.joinable()) checkThread_.join();
}

void TFormJsonEditor::BuildJsonPage() {
    TabSheetJson = new QWidget;
    TabSheetJson->setObjectName(QStringLiteral("TabSheetJson"));
    PageControl1->addTab(TabSheetJson, U(" JSON "));
    auto* l = new QVBoxLayout(TabSheetJson);
    l->setContentsMargins(0, 0, 0, 0);

    SynEdit1 = new QsciScintilla(TabSheetJson);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    // The document is held as UTF-8, so Scintilla positions are UTF-8 byte offsets, the same units
    // as the check's finding ranges and notes.
    SynEdit1->setUtf8(true);
    SynMultiSyn1 = new TJsonLexer(SynEdit1);
    SynMultiSyn1->setObjectName(QStringLiteral("SynMultiSyn1"));
    SynEdit1->setFont(TJsonLexer::TextFont());
    SynEdit1->setLexer(SynMultiSyn1);
    // New indentation uses tab characters shown eight columns wide.
    SynEdit1->setIndentationsUseTabs(true);
    SynEdit1->setTabWidth(8);

    QFont gutter(QStringLiteral("Courier New"));
    gutter.setStyleHint(QFont::Monospace);
    gutter.setPointSizeF(8.25);  // 11 pixels at 96 dots per inch
    SynEdit1->setMarginsFont(gutter);
    SynEdit1->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit1->setMarginLineNumbers(0, true);
    // The line number margin is as wide as six digits in the gutter font.
    SynEdit1->setMarginWidth(0, QStringLiteral("000000"));
    SynEdit1->setMarginType(1, QsciScintilla::SymbolMargin);
    SynEdit1->setMarginWidth(1, 14);
    // Only the read-error triangle for now; BuildProblemsList widens this mask for the finding
    // markers.
    SynEdit1->setMarginMarkerMask(1, 1 << kErrorMarker);
    SynEdit1->markerDefine(QsciScintilla::RightTriangle, kErrorMarker);
    SynEdit1->setMarkerBackgroundColor(QColor(220, 0, 0), kErrorMarker);
    SynEdit1->setMarkerForegroundColor(QColor(220, 0, 0), kErrorMarker);
    // A background marker tints the whole line of a read error instead of drawing in the margin.
    SynEdit1->markerDefine(QsciScintilla::Background, kErrorLineMarker);
    SynEdit1->setMarkerBackgroundColor(QColor(255, 214, 214), kErrorLineMarker);

    SynEdit1->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    // Brackets are matched by the window, outside strings, across the schemes' styles.
    SynEdit1->setBraceMatching(QsciScintilla::NoBraceMatch);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_BRACELIGHT,
                            Colour(200, 230, 255));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, QsciScintillaBase::STYLE_BRACELIGHT, 1L);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_BRACEBAD,
                            Colour(255, 170, 170));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_BRACEBAD,
                            Colour(200, 0, 0));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, QsciScintillaBase::STYLE_BRACEBAD, 1L);
    // The find highlight is a translucent rounded box drawn under the text.
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kFindIndicator,
                            long(QsciScintillaBase::INDIC_ROUNDBOX));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kFindIndicator, Colour(255, 200, 0));
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kFindIndicator, 110L);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kFindIndicator, 1L);

    // Key presses may reach either the editor or its viewport, so both are filtered.
    SynEdit1->installEventFilter(this);
    SynEdit1->viewport()->installEventFilter(this);
    l->addWidget(SynEdit1, 1);
    connect(SynEdit1, &QsciScintilla::textChanged, this, &TFormJsonEditor::TextModified);
    connect(SynEdit1, &QsciScintillaBase::SCN_UPDATEUI, this, &TFormJsonEditor::UpdateCaretAndBraces);
    // Runs the auto-indent once per new line. In CR LF mode the trigger is '\n', and the '\r'
    // before it is ignored. With CR-only breaks, '\r' is the only character added.
    connect(SynEdit1, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        if (ch == '\n' || (ch == '\r' && SynEdit1->eolMode() == QsciScintilla::EolMac)) IndentNewLine();
    });

    // The page stacks, from top to bottom: the text, the find bar, the problems list and the
    // status line.
    BuildFindBar(TabSheetJson);
    l->addWidget(PanelFind);
    BuildProblemsList(TabSheetJson);
    l->addWidget(ListProblems);

    StatusBarJson = new QStatusBar(TabSheetJson);
    StatusBarJson->setObjectName(QStringLiteral("StatusBarJson"));
    StatusBarJson->setSizeGripEnabled(false);
    LabelCheck = new QLabel(StatusBarJson);
    LabelCheck->setObjectName(QStringLiteral("LabelCheck"));
    // The check message can be selected and copied.
    LabelCheck->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelCaret = new QLabel(StatusBarJson);
    LabelCaret->setObjectName(QStringLiteral("LabelCaret"));
    StatusBarJson->addWidget(LabelCheck, 1);
    StatusBarJson->addPermanentWidget(LabelCaret);
    l->addWidget(StatusBarJson);

    CheckTimer = new QTimer(this);
    CheckTimer->setObjectName(QStringLiteral("CheckTimer"));
    // Single-shot, so a run of keystrokes restarting it leads to one check, 400 ms after the last
    // start.
    CheckTimer->setSingleShot(true);
    CheckTimer->setInterval(kCheckPauseMs);
    connect(CheckTimer, &QTimer::timeout, this, &TFormJsonEditor::RunLiveCheck);
}

void TFormJsonEditor::BuildServerPage() {
    TabSheetServer = new QWidget;
    TabSheetServer->setObjectName(QStringLiteral("TabSheetServer"));
    PageControl1->addTab(TabSheetServer, U(" Сервер MQTT "));
    auto* form = NewForm(TabSheetServer);
    EditIP = AddField(form, TabSheetServer, "EditIP", "IP адрес");
    EditPort = AddField(form, TabSheetServer, "EditPort", "Порт");
    EditLogin = AddField(form, TabSheetServer, "EditLogin", "Логин");
    EditPassword = AddField(form, TabSheetServer, "EditPassword", "Пароль");
    ComboBoxQoS = new QComboBox(TabSheetServer);
    ComboBoxQoS->setObjectName(QStringLiteral("ComboBoxQoS"));
    // The item index equals the QoS value, which FillServerAndHttpPages relies on.
    ComboBoxQoS->addItems({QStringLiteral("0"), QStringLiteral("1")});
    form->addRow(QStringLiteral("QoS"), ComboBoxQoS);
    CheckBoxRetain = AddCheck(form, TabSheetServer, "CheckBoxRetain", "Сохранять значения на сервере");
    CheckBoxAddTimestamp = AddCheck(form, TabSheetServer, "CheckBoxAddTimestamp", "Добавлять время");
    CheckBoxBuffering =
        AddCheck(form, TabSheetServer, "CheckBoxBuffering", "Буферизировать при отсутствии связи");
    EditWillTopic = AddField(form, TabSheetServer, "EditWillTopic", "will топик");
    EditWillMessage = AddField(form, TabSheetServer, "EditWillMessage", "will значение");
}

void TFormJsonEditor::BuildBuildingPage() {
    TabSheetBuilding = new QWidget;
    TabSheetBuilding->setObjectName(QStringLiteral("TabSheetBuilding"));
    PageControl1->addTab(TabSheetBuilding, U(" Здание "));
    auto* outer = new QVBoxLayout(TabSheetBuilding);
    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The identifier sits above the connection group.
    EditBuildingId = AddField(top, TabSheetBuilding, "EditBuildingId", "Идентификатор");
    outer->addLayout(top);
    auto* group = new QGroupBox(U("Подключение"), TabSheetBuilding);
    auto* form = NewForm(group);
    EditBuildingType = AddField(form, group, "EditBuildingType", "Тип");
    EditBuildingIp = AddField(form, group, "EditBuildingIp", "IP");
    EditBuildingPort = AddField(form, group, "EditBuildingPort", "Порт");
    EditBuildingSerial = AddField(form, group, "EditBuildingSerial", "Serial");
    outer->addWidget(group);
    outer->addStretch(1);
}

void TFormJsonEditor::BuildHttpPage() {
    TabSheetHttp = new QWidget;
    TabSheetHttp->setObjectName(QStringLiteral("TabSheetHttp"));
    PageControl1->addTab(TabSheetHttp, U(" HTTP "));
    auto* form = NewForm(TabSheetHttp);
    EditLoginHttp = AddField(form, TabSheetHttp, "EditLoginHttp", "Логин");
    EditPasswordHttp = AddField(form, TabSheetHttp, "EditPasswordHttp", "Пароль");
}

// Lays out the blocks list, then the MQTT objects list, then one of three parameter panels (MQTT
// controller, loops, block parameters), with at most one of them visible at a time.
void TFormJsonEditor::BuildDevicesPage() {
    TabSheetDevs = new QWidget;
    TabSheetDevs->setObjectName(QStringLiteral("TabSheetDevs"));
    PageControl1->addTab(TabSheetDevs, U(" Устройства "));
    auto* pageLayout = new QHBoxLayout(TabSheetDevs);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    sSplitter1 = new QSplitter(Qt::Horizontal, TabSheetDevs);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    sSplitter1->setHandleWidth(4);
    sSplitter1->setChildrenCollapsible(false);
    pageLayout->addWidget(sSplitter1);

    PanelDevices = new QWidget;
    PanelDevices->setObjectName(QStringLiteral("PanelDevices"));
    auto* dl = new QVBoxLayout(PanelDevices);
    dl->addWidget(new QLabel(U("Блоки системы \nдиспетчеризации"), PanelDevices));
    ListBoxDevices = new QListWidget(PanelDevices);
    ListBoxDevices->setObjectName(QStringLiteral("ListBoxDevices"));
    ListBoxDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    dl->addWidget(ListBoxDevices, 1);
    sSplitter1->addWidget(PanelDevices);

    sSplitter2 = new QSplitter(Qt::Horizontal);
    sSplitter2->setObjectName(QStringLiteral("sSplitter2"));
    sSplitter2->setHandleWidth(4);
    sSplitter2->setChildrenCollapsible(false);
    sSplitter1->addWidget(sSplitter2);

    PanelMqttObj = new QWidget;
    PanelMqttObj->setObjectName(QStringLiteral("PanelMqttObj"));
    auto* ol = new QVBoxLayout(PanelMqttObj);
    ol->addWidget(new QLabel(U("Объекты MQTT"), PanelMqttObj));
    ListBoxMqttObj = new QListWidget(PanelMqttObj);
    ListBoxMqttObj->setObjectName(QStringLiteral("ListBoxMqttObj"));
    ListBoxMqttObj->setContextMenuPolicy(Qt::CustomContextMenu);
    ol->addWidget(ListBoxMqttObj, 1);
    sSplitter2->addWidget(PanelMqttObj);

    auto* rest = new QWidget;
    rest->setObjectName(QStringLiteral("PanelRest"));
    auto* rl = new QVBoxLayout(rest);
    rl->setContentsMargins(0, 0, 0, 0);
    sSplitter2->addWidget(rest);
    // Extra width on resize goes to the right-hand side, so the lists keep their restored widths.
    sSplitter1->setStretchFactor(1, 1);
    sSplitter2->setStretchFactor(1, 1);

    PanelZoren = new QWidget(rest);
    PanelZoren->setObjectName(QStringLiteral("PanelZoren"));
    auto* zl = new QVBoxLayout(PanelZoren);
    auto* title = new QLabel(U("Параметры контроллера MQTT"), PanelZoren);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    title->setFont(titleFont);
    zl->addWidget(title);
    // Each check box built in the loop below is stored through these pointers, in kMqtBoxes order.
    QCheckBox** boxes[] = {&CheckBoxMqtCNN, &CheckBoxMqtPVD, &CheckBoxMqtLVL, &CheckBoxMqtBTR,
                           &CheckBoxMqtALR};
    for (std::size_t i = 0; i < std::size(kMqtBoxes); ++i) {
        auto* box = new QCheckBox(U(kMqtBoxes[i].caption), PanelZoren);
        box->setObjectName(QStringLiteral("CheckBoxMqt") + QLatin1String(kMqtBoxes[i].code));
        // The tag property is how the shared handler and ListBoxMqttObjClick know which topic a
        // box stands for.
        box->setProperty("tag", kMqtBoxes[i].tag);
        zl->addWidget(box);
        *boxes[i] = box;
        // All five boxes share one handler, which receives the box that changed.
        connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxMqtCNNClick(box); });
    }
    zl->addStretch(1);
    rl->addWidget(PanelZoren);

    PanelVelt = new QWidget(rest);
    PanelVelt->setObjectName(QStringLiteral("PanelVelt"));
    auto* vl = new QHBoxLayout(PanelVelt);
    // Loops 1 to 8; the item index is the loop number minus one, as the STT topic handlers expect.
    RadioGroupShVeltSh = new TRadioGroup(U("Шлейф"), {"1", "2", "3", "4", "5", "6", "7", "8"}, PanelVelt);
    RadioGroupShVeltSh->setObjectName(QStringLiteral("RadioGroupShVeltSh"));
    // The chosen index is stored as the loop's entry in loopType.
    RadioGroupShVeltShType =
        new TRadioGroup(U("Настройка шлейфа"),
                        {U("Не используется (всегда норма)"), U("Активный пожарный (дымовой)"),
                         U("Пассивный пожарный"), U("Нормально разомкнутый"), U("Нормально замкнутый ")},
                        PanelVelt);
    RadioGroupShVeltShType->setObjectName(QStringLiteral("RadioGroupShVeltShType"));
    vl->addWidget(RadioGroupShVeltSh);
    vl->addWidget(RadioGroupShVeltShType, 1);
    rl->addWidget(PanelVelt);
    connect(RadioGroupShVeltSh, &TRadioGroup::Click, this, &TFormJsonEditor::RadioGroupShVeltShClick);
    connect(RadioGroupShVeltShType, &TRadioGroup::Click, this, &TFormJsonEditor::RadioGroupShVeltShTypeClick);

    PanelUU = new QWidget(rest);
    PanelUU->setObjectName(QStringLiteral("PanelUU"));
    auto* ul = new QVBoxLayout(PanelUU);
    LabelInternalParams = new QLabel(U("Параметры блока"), PanelUU);
    LabelInternalParams->setObjectName(QStringLiteral("LabelInternalParams"));
    ul->addWidget(LabelInternalParams);
    ListBoxInternalParams = new QListWidget(PanelUU);
    ListBoxInternalParams->setObjectName(QStringLiteral("ListBoxInternalParams"));
    ul->addWidget(ListBoxInternalParams, 1);
    rl->addWidget(PanelUU);
    rl->addStretch(0);

    // Context menus for the blocks and objects lists, opened at the click point in the list's
    // viewport.
    PopupMenuDev = new QMenu(this);
    PopupMenuDev->setObjectName(QStringLiteral("PopupMenuDev"));
    pmDevAdd = PopupMenuDev->addAction(U("Добавить ..."));
    pmDevAdd->setObjectName(QStringLiteral("pmDevAdd"));
    pmDevDel = PopupMenuDev->addAction(U("Удалить"));
    pmDevDel->setObjectName(QStringLiteral("pmDevDel"));
    PopupMenuTopics = new QMenu(this);
    PopupMenuTopics->setObjectName(QStringLiteral("PopupMenuTopics"));
    pmTopicAdd = PopupMenuTopics->addAction(U("Добавить ..."));
    pmTopicAdd->setObjectName(QStringLiteral("pmTopicAdd"));
    pmTopicDel = PopupMenuTopics->addAction(U("Удалить"));
    pmTopicDel->setObjectName(QStringLiteral("pmTopicDel"));
    PopupMenuTopics->addSeparator();
    pmTopicEdit = PopupMenuTopics->addAction(U("Изменить ..."));
    pmTopicEdit->setObjectName(QStringLiteral("pmTopicEdit"));
    connect(pmDevAdd, &QAction::triggered, this, &TFormJsonEditor::pmDevAddClick);
    connect(ListBoxDevices, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuDev->popup(ListBoxDevices->viewport()->mapToGlobal(p)); });
    connect(ListBoxMqttObj, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuTopics->popup(ListBoxMqttObj->viewport()->mapToGlobal(p)); });

    // Changing the current row, by mouse or keyboard, refreshes the panels.
    connect(ListBoxDevices, &QListWidget::currentRowChanged, this, &TFormJsonEditor::ListBoxDevicesClick);
    connect(ListBoxMqttObj, &QListWidget::currentRowChanged, this, &TFormJsonEditor::ListBoxMqttObjClick);
    connect(ListBoxInternalParams, &QListWidget::itemClicked, this,
            &TFormJsonEditor::ListBoxInternalParamsClick);
    connect(ListBoxInternalParams, &QListWidget::itemDoubleClicked, this,
            &TFormJsonEditor::ListBoxInternalParamsDblClick);
}

// ---- window ----

void TFormJsonEditor::setVisible(bool visible) {
    // Bounds restored before showing: a moved window is not centred over its owner again.
    if (visible && !isVisible() && !loaded_) RestoreFormState(this);
    // Restoring only while the window is not loaded means a later hide and show keeps wherever the
    // user moved it.
    QDialog::setVisible(visible);
    // An empty title would show the application's name; a blank shows nothing.
    if (visible && windowHandle() && windowTitle().isEmpty()) windowHandle()->setTitle(QStringLiteral(" "));
}

void TFormJsonEditor::showEvent(QShowEvent* event) {
    // The window loads once, when it is first shown, after its bounds are restored.
    const bool first = !loaded_;
    // Set before FormShow, so setVisible stops restoring bounds and a second show does not load
    // again.
    loaded_ = true;
    QDialog::showEvent(event);
    // Runs after Qt's show handling, so messages from loading appear over a visible window.
    if (first) FormShow();
}

void TFormJsonEditor::FormShow() {
    // The draft is compared with the loaded text, so loading must come first.
    LoadDocument();
    OfferDraft();
}

void TFormJsonEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormJsonEditor::FormResize() {
    // Places the two buttons centred in the panel's current width.
    const auto lefts = CentredButtonLefts(Panel2->width(), ButtonOK->width());
    ButtonOK->move(lefts.ok, ButtonOK->y());
    ButtonCancel->move(lefts.cancel, ButtonCancel->y());
}

bool TFormJsonEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any key pressed in the editor, including caret movement, marks the text as changed.
        if (watched == SynEdit1 || watched == SynEdit1->viewport()) SynEdit1KeyDown();
        // Returning true consumes Escape and Enter, so they neither reach the editor nor close the
        // dialog.
        if (key->key() == Qt::Key_Escape && PanelFind->isVisible() &&
            (watched == SynEdit1 || watched == EditFind || watched == EditReplace)) {
            CloseFindBar();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == EditFind) {
            // Passes whether Shift was held with Enter in the find field.
            FindNext(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (enter && watched == EditReplace) {
            ReplaceOnce();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormJsonEditor::keyPressEvent(QKeyEvent* event) {
    // Escape with the find bar open closes the bar, never the window.
    if (event->key() == Qt::Key_Escape && PanelFind->isVisible()) {
        CloseFindBar();
        return;
    }
    // Other keys keep QDialog's handling, so Escape without the find bar still closes the window.
    QDialog::keyPressEvent(event);
}

// TextChanged only says a key was pressed; KeepDraft compares against the file before storing
// anything.
void TFormJsonEditor::SynEdit1KeyDown() { TextChanged = true; }

void TFormJsonEditor::done(int result) {
    // Every way of closing ends here ("OK", "Отмена", "Выход", the close box, the
    // program's ending): typed text the file does not hold is kept as a draft.
    KeepDraft();
    // The draft is kept first, while the editor still holds the text, then the window state is
    // saved.
    FormClose();
    QDialog::done(result);
}

void TFormJsonEditor::KeepDraft() {
    // Nothing to keep when no key was pressed or no file is open.
    if (!TextChanged || FilePath.empty()) return;
    const std::string text = EditorText();
    std::string onDisk, error;
    // A file that already holds exactly these bytes needs no draft. A file that cannot be read
    // falls through and the text is kept.
    if (fs1251::ReadWholeFile(FilePath, onDisk, error) && onDisk == TTextFileCodec::Encode(text, format_)) return;
    const std::string folder = DraftFolderOf(Controller, FilePath);
    // With no draft folder, the text is silently not kept.
    if (!folder.empty() && !StoreDraft(folder, FilePath, text, error))
        ShowErrorMessage(this, std::string("Несохранённый текст не удалось сохранить как черновик: "_w) + error,
                         "Ошибка"_w);
}

void TFormJsonEditor::OfferDraft() {
    const std::string folder = DraftFolderOf(Controller, FilePath);
    TDraft draft;
    // Asks nothing when there is no file, no draft folder or no stored draft.
    if (folder.empty() || FilePath.empty() || !FindDraft(folder, FilePath, draft)) return;
    if (draft.Text == EditorTextView()) {
        RemoveDraft(folder, FilePath);  // the file holds it by now
        return;
    }
    // Milliseconds since the epoch; DraftTimeText turns the draft's age into the question's
    // wording.
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (!AskConfirmation(this,
                         std::string("Найден несохранённый текст от "_w) + DraftTimeText(draft.TimeMs, now) +
                             std::string(". Восстановить?"_w),
                         FilePath))
        return;
    // The draft stays until a save: closing again without one keeps the text again.
    SetEditorText(draft.Text);
    // Keeps the restored text counted as unsaved, so OK offers to save it and closing again keeps
    // the draft.
    TextChanged = true;
    // Checks the restored text at once rather than after a pause.
    RunLiveCheck();
}

void TFormJsonEditor::FormClose() {
    SaveFormState(this);
    if (IniFile) {
        // The page is written even though the constructor always opens on the JSON page.
        IniFile->WriteInteger(kSection, "Page", PageControl1->currentIndex());
        IniFile->WriteInteger(kSection, "PanelDevices", panelDevicesWidth_);
        IniFile->WriteInteger(kSection, "PanelMqttObj", panelMqttObjWidth_);
    }
    // Drops the parsed document when the window closes.
    JsonRoot->Clear();
}

std::string TFormJsonEditor::EditorText() const { return std::string(EditorTextView()); }

// Points into Scintilla's own buffer, with no copy. The view is valid only until the next edit, so
// EditorText copies it when the text must outlive that.
std::string_view TFormJsonEditor::EditorTextView() const {
    const long length = SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length <= 0) return {};
    const char* text = static_cast<const char*>(
        SynEdit1->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return std::string_view(text, std::size_t(length));
}

void TFormJsonEditor::SetEditorText(std::string_view utf8) {
    // settingText_ marks the change as the program's own while it lasts.
    settingText_ = true;
    ++textGeneration_;  // a check of the previous text still running is not shown for this one
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{settingText_};
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    if (!utf8.empty())
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(utf8.size()),
                                utf8.data());
    // Undo cannot step back into the previous file's text.
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
}

void TFormJsonEditor::ClearErrorMark() {
    SynEdit1->markerDeleteAll(kErrorMarker);
    SynEdit1->markerDeleteAll(kErrorLineMarker);
    // -1 means no line carries a read error.
    errorLine_ = -1;
}

void TFormJsonEditor::MarkReadError(std::string_view fileBytes, std::string_view message) {
    std::size_t fileOffset = 0;
    // A reader message with no offset leaves no mark.
    if (!ReportedOffset(message, fileOffset)) return;
    // The reader counted bytes of the file as stored, while the editor holds the decoded UTF-8
    // text, so the offset is translated through the file's format. A 1251 letter can become two
    // UTF-8 bytes.
    const std::size_t pos = TTextFileCodec::TextOffset(fileBytes, format_, fileOffset);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(pos));
    errorLine_ = int(
        SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    SynEdit1->markerAdd(errorLine_, kErrorMarker);
    SynEdit1->markerAdd(errorLine_, kErrorLineMarker);
}

void TFormJsonEditor::LoadDocument() {
    // The shared records are emptied first, so a missing or unreadable file leaves no data from an
    // earlier one.
    MainData.Reset();
    BuildingData.Reset();
    // A missing or unreadable file keeps the editor's previous text and pages.
    if (!fs1251::FileExists(FilePath)) {
        ShowErrorMessage(this, std::string("Нет файла: "_w) + FilePath, "Ошибка"_w);
        return;
    }
    std::string bytes, error;
    if (!fs1251::ReadWholeFile(FilePath, bytes, error)) {
        ShowErrorMessage(this, error, "Ошибка"_w);
        return;
    }
    ClearErrorMark();
    const std::string text = TTextFileCodec::Decode(bytes, format_);
    SetEditorText(text);
    // New lines typed in the editor use the file's own line break.
    switch (format_.lineBreak) {
        case TTextFileCodec::LineBreak::LF:
            SynEdit1->setEolMode(QsciScintilla::EolUnix);
            break;
        case TTextFileCodec::LineBreak::CR:
            SynEdit1->setEolMode(QsciScintilla::EolMac);
            break;
        case TTextFileCodec::LineBreak::CRLF:
            SynEdit1->setEolMode(QsciScintilla::EolWindows);
            break;
    }
    // The freshly loaded text counts as unchanged.
    TextChanged = false;
    // Auto-indent follows the indentation already used in the file.
    indentUnit_ = TJsonOutline::IndentUnit(text);
    // The status line tells about the loaded text at once, without waiting for a pause.
    RunLiveCheck();

    // Opening another file must not add its blocks to those of the first.
    Blocks.Clear();
    try {
        // On failure the pages and block list are not refilled, and the caret is put on the line
        // the reader's message names.
        ReadConfigurationDocument(FilePath, *JsonRoot, Blocks);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, "Ошибка чтения json файла..."_w, "Ошибка"_w);
        MarkReadError(bytes, e.what());
        return;
    }
    FillServerAndHttpPages();
    FillBuildingPage();
    FillBlockList();
}

void TFormJsonEditor::FillServerAndHttpPages() {
    EditIP->setText(ToQString(MainData.host));
    EditPort->setText(QString::number(MainData.port));
    EditLogin->setText(ToQString(MainData.username));
    EditPassword->setText(ToQString(MainData.password));
    // A QoS beyond the combo's items, such as 2, selects nothing.
    ComboBoxQoS->setCurrentIndex(MainData.qos < ComboBoxQoS->count() ? int(MainData.qos) : -1);
    CheckBoxRetain->setChecked(MainData.retain);
    CheckBoxAddTimestamp->setChecked(MainData.addTimestamp);
    CheckBoxBuffering->setChecked(MainData.buffering);
    EditWillTopic->setText(ToQString(MainData.willTopic));
    EditWillMessage->setText(ToQString(MainData.willMessage));
    EditLoginHttp->setText(ToQString(MainData.httpLogin));
    EditPasswordHttp->setText(ToQString(MainData.httpPassword));
}

void TFormJsonEditor::FillBuildingPage() {
    EditBuildingId->setText(ToQString(BuildingData.id));
    EditBuildingType->setText(ToQString(BuildingData.connectionType));
    EditBuildingIp->setText(ToQString(BuildingData.ip));
    EditBuildingPort->setText(QString::number(BuildingData.port));
    EditBuildingSerial->setText(ToQString(BuildingData.serial));
}

QString TFormJsonEditor::StartFolder() const {
    // Open and save dialogs start in the controller's folder, or in Qt's default without a
    // controller.
    return Controller ? QString::fromStdString(fs1251::NativePath(Controller->Path)) : QString();
}

bool TFormJsonEditor::WriteText(const std::string& path) {
    // A 1251 file cannot hold every typed character: ask before any is lost.
    if (format_.encoding == TTextFileCodec::Encoding::Ansi) {
        // Asks only when some characters of the text have no 1251 form.
        const std::vector<TOutside1251> outside = CharsOutside1251(EditorTextView(), 3);
        if (!outside.empty()) {
            switch (AskUnencodable(this, CharsOutside1251Utf8(outside), path)) {
                case TUnencodableChoice::SaveUtf8:
                    // The switch to UTF-8 stays for this file's later saves as well.
                    format_.encoding = TTextFileCodec::Encoding::Utf8;
                    break;
                case TUnencodableChoice::SaveQuestionMarks:
                    break;
                case TUnencodableChoice::GoBack:
                    // Going back writes nothing and leaves the text unchanged for editing.
                    return false;
            }
        }
    }
    const std::string bytes = TTextFileCodec::Encode(EditorText(), format_);
    std::string error;
    // On a failed write the draft is kept and the caller sees false.
    if (!SaveConfigurationText(Controller, path, bytes, error)) {
        ShowErrorMessage(this, error, "Ошибка"_w);
        return false;
    }
    // The file now holds the text, so its draft goes.
    if (const std::string folder = DraftFolderOf(Controller, path); !folder.empty()) RemoveDraft(folder, path);
    return true;
}

void TFormJsonEditor::mOpenClick() {
    QFileDialog dialog(this, QString(), StartFolder(), U("Файлы JSON (*.json)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (NativeDialogsUnusable()) dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The file is chosen first; cancelling the dialog asks nothing and changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Unsaved edits are offered for saving, as "OK" does, before another file replaces them.
    if (TextChanged && AskConfirmation(this, "Сохранить изменения JSON файла ?"_w, FilePath)) {
        // If saving fails, the current file stays open.
        if (!WriteText(FilePath)) return;
    }
    // The editor keeps paths in the program's own form, converted back with NativePath for
    // dialogs.
    FilePath = fs1251::ModelPath(dialog.selectedFiles().first().toStdString());
    LoadDocument();
    // The newly opened file may have a draft of its own.
    OfferDraft();
}

// The result is not needed here; WriteText has already shown any error.
void TFormJsonEditor::mSaveClick() { WriteText(FilePath); }

void TFormJsonEditor::mSaveAsClick() {
    QFileDialog dialog(this, QString(), StartFolder(), U("Файлы JSON (*.json)"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    // The dialog asks nothing before overwriting a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (NativeDialogsUnusable()) dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Preselects the current file so Enter saves over it.
    if (!FilePath.empty()) dialog.selectFile(QString::fromStdString(fs1251::NativePath(FilePath)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // FilePath takes the chosen name before writing, so later saves go to the new file.
    FilePath = fs1251::ModelPath(dialog.selectedFiles().first().toStdString());
    WriteText(FilePath);
}

void TFormJsonEditor::ButtonOKClick() {
    // Declining to save still closes; done() then keeps the text as a draft.
    if (TextChanged && AskConfirmation(this, "Сохранить изменения JSON файла ?"_w, FilePath)) {
        // A failed write keeps the window open, so the typed text is not lost.
        if (!WriteText(FilePath)) return;
    }
    accept();
}

void TFormJsonEditor::mCloseClick() { reject(); }

// ---- blocks page ----

void TFormJsonEditor::FillBlockList() {
    ListBoxDevices->clear();
    // The list rows follow the order of Blocks, so a row number indexes Blocks directly.
    for (int i = 0; i < Blocks.Count(); ++i) ListBoxDevices->addItem(ToQString(Blocks.Get(i)->DisplayName()));
}

void TFormJsonEditor::HideBlockPanels() {
    PanelUU->hide();
    PanelZoren->hide();
    PanelVelt->hide();
}

DEVICE* TFormJsonEditor::SelectedBlock() const {
    const int row = ListBoxDevices->currentRow();
    // Null when nothing is selected or the row is past the blocks.
    if (row < 0 || row >= Blocks.Count()) return nullptr;
    return Blocks.Get(row);
}

MQT_OBJ* TFormJsonEditor::SelectedObject() const {
    DEVICE* block = SelectedBlock();
    if (!block) return nullptr;
    const int row = ListBoxMqttObj->currentRow();
    // Null when no object row is current.
    if (row < 0) return nullptr;
    return block->topics.Get(row);
}

void TFormJsonEditor::ListBoxDevicesClick() {
    // Every panel is hidden and both dependent lists are cleared, even when no block is selected.
    HideBlockPanels();
    ListBoxMqttObj->clear();
    ListBoxInternalParams->clear();
    DEVICE* block = SelectedBlock();
    if (!block) return;
    LabelInternalParams->setText(ToQString(std::string("Параметры блока "_w) + block->DisplayName()));
    TParamList params;
    block->FillParamList(params);
    for (const auto& line : params) {
        auto* item = new QListWidgetItem(ToQString(line.Text), ListBoxInternalParams);
        // Each parameter line keeps its tag under Qt::UserRole.
        item->setData(Qt::UserRole, line.Tag);
    }
    for (int i = 0; i < block->topics.Count(); ++i)
        ListBoxMqttObj->addItem(ToQString(block->topics.Get(i)->DisplayName()));
}

void TFormJsonEditor::ListBoxMqttObjClick() {
    ListBoxInternalParams->clearSelection();
    DEVICE* block = SelectedBlock();
    MQT_OBJ* object = SelectedObject();
    // Needs both a block and an object of it; otherwise the panels keep their state.
    if (!block || !object) return;
    const int kind = object->KindCode();
    HideBlockPanels();
    if (kind == 1) {
        // Updating stops CheckBoxMqtCNNClick from writing the boxes' new states back while they
        // are set from the topics.
        Updating = true;
        for (QCheckBox* box :
             {CheckBoxMqtCNN, CheckBoxMqtPVD, CheckBoxMqtLVL, CheckBoxMqtBTR, CheckBoxMqtALR})
            box->setChecked(object->topics.Contains(CodeOfTag(box->property("tag").toInt())));
        Updating = false;
        PanelZoren->show();
        PanelZoren->raise();
        return;
    }
    // Kind 6 with a TMP topic is not treated as a loop object.
    const bool temperature = kind == 6 && object->topics.Contains("TMP");
    const bool loopObject = kind == 5 || kind == 7 || kind == 8 || kind == 9 || (kind == 6 && !temperature);
    // Loop panels apply only to blocks of kind 1, which are DEVICE_VELT; any other case leaves
    // every panel hidden.
    if (!loopObject || block->kind != 1) return;
    auto* velt = static_cast<DEVICE_VELT*>(block);
    const TOPIC* stt = object->topics.Find("STT");
    Updating = true;
    // STT's r value 1 to 8 picks loop 0 to 7; anything else selects no loop. For example, r = 3
    // selects loop index 2 and shows loopType[2].
    const int loop = (stt && stt->r >= 1 && stt->r <= 8) ? stt->r - 1 : -1;
    RadioGroupShVeltSh->SetItemIndex(loop);
    RadioGroupShVeltShType->SetItemIndex(loop < 0 ? -1 : velt->loopType[loop]);
    Updating = false;
    PanelVelt->show();
}

void TFormJsonEditor::CheckBoxMqtCNNClick(QCheckBox* sender) {
    // Ignored while the panel is being filled from the topics.
    if (Updating || !sender) return;
    DEVICE* block = SelectedBlock();
    MQT_OBJ* object = SelectedObject();
    if (!block || !object || object->KindCode() != 1) return;
    const int tag = sender->property("tag").toInt();
    const char* code = CodeOfTag(tag);
    if (!code) return;
    // A checked box adds the topic under its code with the box's tag; an unchecked one removes it.
    if (sender->isChecked())
        object->topics.Set(code, tag, -1);
    else
        object->topics.Remove(code);
}

void TFormJsonEditor::RadioGroupShVeltShClick() {
    if (Updating) return;
    DEVICE* block = SelectedBlock();
    if (!block || block->kind != 1) return;
    MQT_OBJ* object = SelectedObject();
    const int loop = RadioGroupShVeltSh->ItemIndex();
    // With no loop selected nothing is written.
    if (!object || loop < 0) return;
    Updating = true;
    // Stores the loop as 1-based, so the first button writes STT 1. The setting shown below
    // belongs to the chosen loop, and Updating stops that display from writing back.
    object->topics.Set("STT", loop + 1, -1);
    RadioGroupShVeltShType->SetItemIndex(static_cast<DEVICE_VELT*>(block)->loopType[loop]);
    Updating = false;
}

void TFormJsonEditor::RadioGroupShVeltShTypeClick() {
    if (Updating) return;
    DEVICE* block = SelectedBlock();
    if (!block || block->kind != 1) return;
    MQT_OBJ* object = SelectedObject();
    const int setting = RadioGroupShVeltShType->ItemIndex();
    if (!object || setting < 0) return;
    const TOPIC* stt = object->topics.Find("STT");
    // The setting is stored only for an object whose STT names loop 1 to 8. For example, STT 4
    // writes loopType[3].
    if (!stt || stt->r < 1 || stt->r > 8) return;
    static_cast<DEVICE_VELT*>(block)->loopType[stt->r - 1] = static_cast<std::int8_t>(setting);
}

void TFormJsonEditor::ListBoxInternalParamsClick() {}

void TFormJsonEditor::ListBoxInternalParamsDblClick() {}

void TFormJsonEditor::pmDevAddClick() {
    TFormAddDev dialog(this);
    // The global points at the dialog only while it runs, because the dialog lives on this
    // function's stack.
    FormAddDev = &dialog;
    if (dialog.exec() == QDialog::Accepted) {
        // The chosen kind is taken; adding a block of it is not part of this tool.
        switch (dialog.RadioGroupType->ItemIndex()) {
            case 0:
            case 1:
            case 2:
            default:
                break;
        }
    }
    // Cleared once the dialog returns, before the dialog is destroyed.
    FormAddDev = nullptr;
}
