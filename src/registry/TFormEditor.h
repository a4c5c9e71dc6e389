// The controller editor dialog: enters or changes one register record. Only
// OK writes the record (all seven fields and the folder path) and creates the
// controller's working folder, or, for a renamed controller, moves its old
// folder to the new name when that is free; Cancel and the close box leave it
// alone. Neither Enter nor Escape presses a button.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct ZOREN_OBJECT;

class TFormEditor final : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditor(QWidget* owner);

    QWidget* sPanel1;
    QWidget* Panel2;
    QLineEdit* EditName;
    QLineEdit* EditIP;
    QLineEdit* EditMqttId;
    QLineEdit* EditMqttIndex;
    QLineEdit* EditLogin;
    QLineEdit* EditPassword;
    QCheckBox* CheckBoxShowLogin;
    QLineEdit* EditComment;
    QLabel* LabelPath;
    // Under the folder preview: why OK is disabled, or that the new name's folder exists
    // so the old one stays; hidden otherwise.
    QLabel* LabelNameState;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // The record being edited; not owned.
    ZOREN_OBJECT* Object = nullptr;

    // Binds the dialog to the record and fills the controls; OK stays disabled
    // until the name may be given to the record.
    void SetObject(ZOREN_OBJECT* object);

    void EditNameChange();
    void ButtonOKClick();
    void CheckBoxShowLoginClick();
    void FormResize();
    void FormShow();
    void FormClose();

    void done(int result) override;
    // Showing restores the stored bounds before the system window exists.
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CheckName();
};

// The editor dialog while a command shows it, else null.
extern TFormEditor* FormEditor;
