/*
 * Builds the controller editor with fixed pixel geometry and ties its OK button to the register's
 * name rule. SetObject fills the controls from a record. Each change of the name then runs
 * CheckName, which asks ObjectList.CheckName whether the name may be given, enables OK only when
 * it may, and shows the reason under a preview of the folder the name would get. ButtonOKClick
 * copies the fields back, derives the folder from the name, moves the old folder there when it can
 * and creates it. The done and setVisible overrides save and restore the window's stored state
 * around each showing.
 */
#include "registry/TFormEditor.h"

#include <QCheckBox>
#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/ButtonCentring.h"
#include "dialogs/WindowText.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "storage/FormState.h"

TFormEditor* FormEditor = nullptr;

namespace {

constexpr int kLabelRight = 120;
constexpr int kInputLeft = 132;
constexpr int kRowHeight = 21;
constexpr int kPathTop = 227;
constexpr int kPathHeight = 2 * kRowHeight - 8;  // room for a path wrapped onto a second line
// The state line starts at 244, 17 pixels below the path's top and inside its 34-pixel box, so
// when it shows it covers the path's second line.
constexpr int kStateTop = kPathTop + 17;

// Captions are right-aligned in the strip from x 4 to 120, which leaves 12 pixels before the
// inputs at 132.
QLabel* AddLabel(QWidget* panel, std::string_view text, int top) {
    auto* label = new QLabel(ToQString(text), panel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(4, top, kLabelRight - 4, kRowHeight);
    return label;
}

// Every input is one row high at the common left edge, with its caption on the same row set as the
// edit's buddy.
QLineEdit* AddEdit(QWidget* panel, const char* name, std::string_view label, int top, int width) {
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(kInputLeft, top, width, kRowHeight);
    QLabel* caption = AddLabel(panel, label, top);
    caption->setBuddy(edit);
    return edit;
}

}  // namespace

// Of the frame hints only title, system menu and close are given, so the frame offers a close box
// but no minimize or maximize buttons.
TFormEditor::TFormEditor(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormEditor"));
    setWindowTitle(ToQString("ЗОРЕН-RF"_w));
    setFont(TahomaFont(13));

    sPanel1 = new QWidget(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    EditName = AddEdit(sPanel1, "EditName", "Название"_w, 17, 313);
    // The same 255 that an import takes for a name; address, comment and credentials are capped
    // instead by what fits their line of the settings file.
    EditName->setMaxLength(255);
    EditIP = AddEdit(sPanel1, "EditIP", "IP адрес"_w, 47, 145);
    EditIP->setMaxLength(int(MaxStoredText("Ip")));
    // The two number fields have no validator; ButtonOKClick turns their text into integers with
    // TextToInt.
    EditMqttId = AddEdit(sPanel1, "EditMqttId", "ID объекта"_w, 77, 145);
    EditMqttIndex = AddEdit(sPanel1, "EditMqttIndex", "Номер MQTT"_w, 107, 145);
    EditLogin = AddEdit(sPanel1, "EditLogin", "Логин"_w, 137, 145);
    EditPassword = AddEdit(sPanel1, "EditPassword", "Пароль"_w, 167, 145);
    // Longer texts would not fit their line of the settings file and come back cut or empty.
    EditLogin->setMaxLength(int(MaxStoredCredential("Login")));
    EditPassword->setMaxLength(int(MaxStoredCredential("Password")));
    for (QLineEdit* masked : {EditLogin, EditPassword}) {
        masked->setEchoMode(QLineEdit::Password);
        masked->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    }
    CheckBoxShowLogin = new QCheckBox(ToQString("Показывать"_w), sPanel1);
    CheckBoxShowLogin->setObjectName(QStringLiteral("CheckBoxShowLogin"));
    CheckBoxShowLogin->setGeometry(292, 156, 94, kRowHeight);
    CheckBoxShowLogin->adjustSize();
    // After adjustSize the box is centred in its 21-pixel row: for a height of 17 it lands at y
    // 158.
    CheckBoxShowLogin->move(292, 156 + (kRowHeight - CheckBoxShowLogin->height()) / 2);
    EditComment = AddEdit(sPanel1, "EditComment", "Комментарий"_w, 197, 313);
    EditComment->setMaxLength(int(MaxStoredText("Comment")));
    // Top alignment keeps the caption level with the path's first line when the path wraps to a
    // second.
    AddLabel(sPanel1, "Каталог:"_w, kPathTop)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LabelPath = new QLabel(sPanel1);
    LabelPath->setObjectName(QStringLiteral("LabelPath"));
    LabelPath->setTextFormat(Qt::PlainText);
    LabelPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long paths wrap at their blanks onto a second line instead of being cut off.
    LabelPath->setWordWrap(true);
    LabelPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelPath->setGeometry(kInputLeft, kPathTop, 313, kPathHeight);
    LabelNameState = new QLabel(sPanel1);
    LabelNameState->setObjectName(QStringLiteral("LabelNameState"));
    LabelNameState->setTextFormat(Qt::PlainText);
    LabelNameState->setGeometry(kInputLeft, kStateTop, 313, 16);
    QPalette warning = LabelNameState->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    LabelNameState->setPalette(warning);
    // Stays hidden until CheckName finds a reason to show.
    LabelNameState->hide();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // 43 pixels: the buttons sit at y 9 and are 25 high, which leaves 9 below them.
    Panel2->setFixedHeight(43);
    ButtonOK = new QPushButton(QStringLiteral("OK"), Panel2);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(ToQString("Отмена"_w), Panel2);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* button : {ButtonOK, ButtonCancel}) {
        // Neither is the default button: Enter presses nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
        // Only y and size count here; FormResize sets x to centre the pair.
        button->setGeometry(0, 9, 75, 25);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives all extra height to the input panel, while the button strip keeps its fixed
    // 43.
    layout->addWidget(sPanel1, 1);
    layout->addWidget(Panel2);

    setTabOrder(EditName, EditIP);
    setTabOrder(EditIP, EditMqttId);
    setTabOrder(EditMqttId, EditMqttIndex);
    // Comment is reached straight after the numbers, before Login and Password, although it sits
    // below them.
    setTabOrder(EditMqttIndex, EditComment);
    setTabOrder(EditComment, EditLogin);
    setTabOrder(EditLogin, EditPassword);
    setTabOrder(EditPassword, CheckBoxShowLogin);
    setTabOrder(CheckBoxShowLogin, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);

    // textChanged also fires for SetObject's setText when the text changes, so EditNameChange runs
    // there before SetObject writes the stored Path into the preview.
    connect(EditName, &QLineEdit::textChanged, this, &TFormEditor::EditNameChange);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormEditor::ButtonOKClick);
    // Cancel goes through done like any other close, so the window state is saved while the record
    // stays untouched.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShowLogin, &QCheckBox::clicked, this, &TFormEditor::CheckBoxShowLoginClick);

    resize(486, 303);
    // Places the buttons and widens the labels for the starting size of 486 by 303.
    FormResize();
}

void TFormEditor::SetObject(ZOREN_OBJECT* object) {
    Object = object;
    // With a null record the controls keep what they showed, and OK then does nothing.
    if (!object) return;
    EditName->setText(ToQString(object->Name));
    EditIP->setText(ToQString(object->Ip));
    EditMqttId->setText(QString::number(object->MqttId));
    EditMqttIndex->setText(QString::number(object->MqttIndex));
    EditLogin->setText(ToQString(object->Login));
    EditPassword->setText(ToQString(object->Password));
    EditComment->setText(ToQString(object->Comment));
    // Set after the name, so the record's stored path replaces the preview EditNameChange
    // computed, until the name is edited.
    LabelPath->setText(ToQString(object->Path));
    LabelPath->setToolTip(LabelPath->text());
    // An empty name sets off no change; without this a new controller could be confirmed nameless.
    CheckName();
}

void TFormEditor::CheckName() {
    const ZOREN_OBJECT* other = nullptr;
    const TNameRefusal refusal =
        ObjectList.CheckName(FromQString(EditName->text()), Object, DataFolder, &other);
    // Only the refusal decides OK; the folder warning below leaves it enabled.
    ButtonOK->setEnabled(refusal == TNameRefusal::None);
    const std::string otherName = other ? "\xAB" + other->Name + "\xBB" : std::string();  // « »
    std::string reason;
    switch (refusal) {
        case TNameRefusal::None:
            break;
        case TNameRefusal::Blank:
            reason = "Введите название"_w;
            break;
        case TNameRefusal::Taken:
            reason = std::string("Название уже занято: "_w) + otherName;
            break;
        case TNameRefusal::NoFolder:
            reason = "Из названия не получается имя каталога"_w;
            break;
        case TNameRefusal::SameFolder:
            reason = std::string("Этот каталог уже у контроллера "_w) + otherName;
            break;
    }
    // A renamed controller takes its folder, history included, to the new name, unless
    // that folder is there already: then the old one stays where it is.
    if (reason.empty() && Object && !Object->Path.empty()) {
        const std::string newPath = DataFolder + "Objects/" + FolderName(FromQString(EditName->text()));
        if (newPath != Object->Path && IsControllerFolderInside(Object->Path, DataFolder) &&
            fs1251::DirectoryExists(Object->Path) && fs1251::PathExists(newPath))
            reason = "Такой каталог уже есть, прежний останется"_w;
    }
    LabelNameState->setText(ToQString(reason));
    LabelNameState->setVisible(!reason.empty());
    // The reason takes the preview's second line; the whole path stays in its tool tip.
    LabelPath->setWordWrap(reason.empty());
    // With a reason the path shrinks to one 17-pixel line, kStateTop minus kPathTop, and stops
    // wrapping so the state line below does not overlap it; otherwise it gets its 34 pixels back.
    LabelPath->resize(LabelPath->width(), reason.empty() ? kPathHeight : kStateTop - kPathTop);
}

// The preview shows the folder OK would give the record, DataFolder plus Objects/ plus FolderName
// of the name: a name "Корп.1" shows as .../Objects/Корп 1.
void TFormEditor::EditNameChange() {
    CheckName();
    LabelPath->setText(ToQString(DataFolder + "Objects/" + FolderName(FromQString(EditName->text()))));
    LabelPath->setToolTip(LabelPath->text());
}

void TFormEditor::ButtonOKClick() {
    // A dialog without a record stays open, since accept is never reached.
    if (!Object) return;
    Object->Name = FromQString(EditName->text());
    Object->Ip = FromQString(EditIP->text());
    Object->MqttId = TextToInt(FromQString(EditMqttId->text()));
    Object->MqttIndex = TextToInt(FromQString(EditMqttIndex->text()));
    Object->Login = FromQString(EditLogin->text());
    Object->Password = FromQString(EditPassword->text());
    Object->Comment = FromQString(EditComment->text());
    // The old path is kept before Path is overwritten, so the move knows where the folder is.
    const std::string oldPath = Object->Path;
    Object->Path = DataFolder + "Objects/" + FolderName(Object->Name);
    // The move has to come before CreateDir: a folder created first would make the target exist,
    // and the move would answer TargetExists. Its result is not used; when nothing moved,
    // CreateDir makes the new folder.
    MoveControllerFolder(oldPath, Object->Path, DataFolder);
    fs1251::CreateDir(Object->Path);
    accept();
}

void TFormEditor::CheckBoxShowLoginClick() {
    // One box masks or unmasks login and password together.
    QLineEdit::EchoMode mode = CheckBoxShowLogin->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    EditLogin->setEchoMode(mode);
    EditPassword->setEchoMode(mode);
}

void TFormEditor::FormResize() {
    const CentredButtons lefts = CentredButtonLefts(Panel2->width(), ButtonOK->width());
    ButtonOK->move(lefts.ok, ButtonOK->y());
    ButtonCancel->move(lefts.cancel, ButtonCancel->y());
    // Preview and state lines follow the panel's width but never shrink below the 313 of the wide
    // inputs; at the starting width of 486 they get 486 - 132 - 8 = 346.
    const int wide = std::max(313, sPanel1->width() - kInputLeft - 8);
    LabelPath->resize(wide, LabelPath->height());
    LabelNameState->resize(wide, LabelNameState->height());
}

// Restores the stored window state; setVisible calls it.
void TFormEditor::FormShow() { RestoreFormState(this); }

// Saves the window state; done calls it.
void TFormEditor::FormClose() { SaveFormState(this); }

void TFormEditor::done(int result) {
    // Only a visible dialog saves its state, so done on a hidden one leaves the stored state
    // alone.
    if (isVisible()) FormClose();
    QDialog::done(result);
}

void TFormEditor::setVisible(bool visible) {
    // Only the change from hidden to shown restores, and it does so before the base class shows
    // the window.
    if (visible && !isVisible()) FormShow();
    QDialog::setVisible(visible);
}

void TFormEditor::keyPressEvent(QKeyEvent* event) {
    // QDialog takes Escape as Cancel; here it would throw a new controller away.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    // All other keys get QDialog's handling; with no default button, Enter presses nothing.
    QDialog::keyPressEvent(event);
}

void TFormEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // After the base class has taken the new size, the buttons are centred again and the labels
    // widened.
    FormResize();
}
