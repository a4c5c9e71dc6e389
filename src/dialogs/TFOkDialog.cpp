/*
 * A modal yes/no dialog: a wrapped, centred message label sits above a fixed-height strip whose
 * width the two buttons split. The constructor builds and lays out the widgets, sizes the window,
 * then restores its saved state through FormCreate. done saves the state again when a visible
 * dialog closes, whichever way it closes. Each resize re-splits the buttons, and Enter clicks
 * whichever button has focus. FOkDialog starts null and nothing here sets it.
 */
#include "dialogs/TFOkDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/BadgeImages.h"
#include "dialogs/WindowText.h"
#include "storage/FormState.h"

TFOkDialog* FOkDialog = nullptr;

TFOkDialog::TFOkDialog(QWidget* owner)
    : QDialog(owner, (owner ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FOkDialog"));
    setFont(TahomaFont(16));
    // Index 0 gives "Да" its icon and index 1 gives "Нет" its icon, so the list must hold at least
    // two icons.
    sAlphaImageList1 = BadgeImageList();

    sPanel1 = new QLabel(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFont(TahomaFont(21));
    // Plain text, so a message containing markup characters is shown as typed.
    sPanel1->setTextFormat(Qt::PlainText);
    sPanel1->setAlignment(Qt::AlignCenter);
    sPanel1->setWordWrap(true);
    sPanel1->setMargin(12);
    sPanel1->setFrameShape(QFrame::StyledPanel);

    sPanel2 = new QWidget(this);
    sPanel2->setObjectName(QStringLiteral("sPanel2"));
    sPanel2->setFixedHeight(58);

    sBitBtnOk = new QPushButton(ToQString("Да"_w), sPanel2);
    sBitBtnOk->setObjectName(QStringLiteral("sBitBtnOk"));
    sBitBtnCancel = new QPushButton(ToQString("Нет"_w), sPanel2);
    sBitBtnCancel->setObjectName(QStringLiteral("sBitBtnCancel"));
    for (QPushButton* b : {sBitBtnOk, sBitBtnCancel}) {
        b->setFont(TahomaFont(21));
        b->setIconSize(QSize(48, 48));
        // Without auto-default, focus never turns a button into the default one, which leaves
        // Enter to keyPressEvent.
        b->setAutoDefault(false);
    }
    sBitBtnOk->setIcon(sAlphaImageList1[0]);
    sBitBtnCancel->setIcon(sAlphaImageList1[1]);
    sBitBtnOk->setGeometry(0, 0, 236, 58);
    connect(sBitBtnOk, &QPushButton::clicked, this, &TFOkDialog::sBitBtnOkClick);
    connect(sBitBtnCancel, &QPushButton::clicked, this, &TFOkDialog::sBitBtnCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sPanel1, 1);
    layout->addWidget(sPanel2);
    // The default size. FormResize then splits 475 pixels into 237 for "Да" and 238 for "Нет".
    resize(475, 198);
    FormResize();
    // FormCreate runs last, so whatever RestoreFormState applies comes after the default size.
    FormCreate();
}

void TFOkDialog::FormCreate() { RestoreFormState(this); }

void TFOkDialog::FormClose() { SaveFormState(this); }

void TFOkDialog::FormResize() {
    // Any odd pixel goes to "Нет", which starts at x = half and takes width() − half.
    int half = width() / 2;
    sBitBtnOk->setGeometry(0, 0, half, sPanel2->height());
    sBitBtnCancel->setGeometry(half, 0, width() - half, sPanel2->height());
}

void TFOkDialog::sBitBtnOkClick() { accept(); }

void TFOkDialog::sBitBtnCancelClick() { reject(); }

void TFOkDialog::done(int result) {
    // A dialog that was never shown saves no state.
    if (isVisible()) FormClose();
    QDialog::done(result);
}

void TFOkDialog::keyPressEvent(QKeyEvent* event) {
    // The buttons are no default buttons (no frame marks one), so the dialog presses the focused one.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off. Shift or Ctrl with Enter falls
    // through to QDialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        for (QPushButton* button : {sBitBtnOk, sBitBtnCancel}) {
            if (focusWidget() == button) {
                event->accept();
                button->click();
                return;
            }
        }
    }
    // Escape and other keys keep QDialog's handling, so Escape rejects.
    QDialog::keyPressEvent(event);
}

void TFOkDialog::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so width() already holds the new size when the buttons are split.
    QDialog::resizeEvent(event);
    FormResize();
}
