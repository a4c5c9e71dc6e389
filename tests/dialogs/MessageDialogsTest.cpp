// The message window and the yes/no dialog, answered as a user would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "dialogs/MessageDialogs.h"
#include "dialogs/TFOkDialog.h"
#include "dialogs/TMessageForm.h"
#include "dialogs/WindowText.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsRun.h"

namespace {

// Turns widget text back into the program's byte strings, so it compares with "_w" literals byte
// for byte.
std::string Bytes(const QString& s) { return FromQString(s); }

struct CloseCase {
    const char* name;
    ModalAnswerer::Action action;
};

// Return and keypad Enter go to the focused button, Escape goes to the focused button or to the
// window, then the close box, and a click on the button found by its "ОK" text.
std::vector<CloseCase> MessageClosers() {
    return {{"Enter on the button", ModalAnswerer::PressKeyInFocus(Qt::Key_Return)},
            {"keypad Enter", ModalAnswerer::PressKeyInFocus(Qt::Key_Enter)},
            {"Escape on the button", ModalAnswerer::PressKeyInFocus(Qt::Key_Escape)},
            {"Escape on the window", ModalAnswerer::PressKey(Qt::Key_Escape)},
            {"close box", ModalAnswerer::Close()},
            {"button", ModalAnswerer::ClickButton(ToQString("ОK"_w))}};
}

TEST(MessageDialogs, EveryWayOfClosingTheMessageReturns) {
    for (const CloseCase& c : MessageClosers()) {
        ModalAnswerer answerer;
        std::string text, button, caption;
        bool formSet = false;
        // The handler runs once the form is modal. It checks that the global MessageForm points at
        // this form while it is open, reads the texts, then closes it in the case's way.
        answerer.Then([&, action = c.action](QWidget* modal) {
            auto* form = qobject_cast<TMessageForm*>(modal);
            formSet = form && MessageForm == form;
            if (form) {
                text = Bytes(form->Panel1->text());
                button = Bytes(form->sBitBtn->text());
                caption = Bytes(form->windowTitle());
            }
            action(modal);
        });
        // Blocks while the form is modal, so each closer must end it for the loop to go on.
        ShowInfoMessage(nullptr, "Успешно прочитано"_w, "Внимание"_w);
        EXPECT_TRUE(formSet) << c.name;
        EXPECT_EQ(text, "Успешно прочитано"_w) << c.name;
        EXPECT_EQ(caption, "Внимание"_w) << c.name;
        EXPECT_EQ(button, "  ОK"_w) << c.name;
        // Once the call returns, the global is reset to null.
        EXPECT_EQ(MessageForm, nullptr) << c.name;
    }
}

TEST(MessageDialogs, ButtonTextsByteForByte) {
    // "ОK": Cyrillic О (0xCE) and Latin K (0x4B), after two blanks.
    EXPECT_EQ("  ОK"_w, std::string_view("\x20\x20\xCE\x4B", 4));
    struct Case {
        bool error;
        std::string_view button;
    } cases[] = {{false, "  ОK"_w}, {true, "  Закрыть"_w}};
    for (const Case& c : cases) {
        ModalAnswerer answerer;
        std::string button;
        bool iconSet = false;
        answerer.Then([&](QWidget* modal) {
            auto* form = static_cast<TMessageForm*>(modal);
            button = Bytes(form->sBitBtn->text());
            iconSet = !form->sBitBtn->icon().isNull();
            // Clicking the button ends the modal so that the Show call returns.
            form->sBitBtn->click();
        });
        if (c.error)
            ShowErrorMessage(nullptr, "x"_w, "Ошибка"_w);
        else
            ShowInfoMessage(nullptr, "x"_w, "Внимание"_w);
        EXPECT_EQ(button, c.button) << "error: " << c.error;
        EXPECT_TRUE(iconSet) << "error: " << c.error;
    }
}

TEST(MessageDialogs, MessageTextIsShownAsPlainText) {
    ModalAnswerer answerer;
    // Starts as RichText, so the check fails if the handler never ran.
    Qt::TextFormat format = Qt::RichText;
    answerer.Then([&](QWidget* modal) {
        format = static_cast<TMessageForm*>(modal)->Panel1->textFormat();
        modal->close();
    });
    // The text holds markup and a bare "<"; in PlainText the label shows them as they are.
    ShowErrorMessage(nullptr, "<b>1 < 2</b>", "Ошибка"_w);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MessageDialogs, UnownedMessageIsATopLevelWindowOfItsOwn) {
    QWidget owner;
    struct Case {
        QWidget* owner;
        bool ownWindow;
    } cases[] = {{nullptr, true}, {&owner, false}};
    for (const Case& c : cases) {
        // With no owner, the form is a window of its own (Qt::Window); with an owner, it is not.
        TMessageForm form(c.owner);
        EXPECT_EQ(form.parentWidget(), c.owner);
        EXPECT_EQ(form.windowType() == Qt::Window, c.ownWindow) << "owned: " << (c.owner != nullptr);
    }
}

// Focuses one button of the yes/no dialog and presses an Enter key on it.
ModalAnswerer::Action EnterOn(QPushButton* TFOkDialog::*button, int key) {
    // A pointer to member lets one helper aim at either button. ASSERT_NE inside the lambda
    // returns only from the lambda.
    return [button, key](QWidget* modal) {
        auto* dialog = qobject_cast<TFOkDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        (dialog->*button)->setFocus();
        ModalAnswerer::PressKeyInFocus(key)(modal);
    };
}

TEST(MessageDialogs, AskConfirmationIsTrueOnlyForYes) {
    struct Case {
        const char* name;
        ModalAnswerer::Action action;
        bool expected;
    } cases[] = {{"Да", ModalAnswerer::ClickButton(ToQString("Да"_w)), true},
                 {"Нет", ModalAnswerer::ClickButton(ToQString("Нет"_w)), false},
                 {"Escape", ModalAnswerer::PressKeyInFocus(Qt::Key_Escape), false},
                 {"Escape on the window", ModalAnswerer::PressKey(Qt::Key_Escape), false},
                 {"close box", ModalAnswerer::Close(), false},
                 // Enter on the focused button used to do nothing.
                 {"Enter on Да", EnterOn(&TFOkDialog::sBitBtnOk, Qt::Key_Return), true},
                 {"keypad Enter on Да", EnterOn(&TFOkDialog::sBitBtnOk, Qt::Key_Enter), true},
                 {"Enter on Нет", EnterOn(&TFOkDialog::sBitBtnCancel, Qt::Key_Return), false}};
    for (const Case& c : cases) {
        ModalAnswerer answerer;
        std::string question, caption;
        answerer.Then([&, action = c.action](QWidget* modal) {
            auto* dialog = qobject_cast<TFOkDialog*>(modal);
            // The texts are read only when the shown dialog is the global FOkDialog.
            if (dialog && dialog == FOkDialog) {
                question = Bytes(dialog->sPanel1->text());
                caption = Bytes(dialog->windowTitle());
            }
            action(modal);
        });
        // The second argument is the question and the third is the window caption.
        bool answer = AskConfirmation(nullptr, "Сохранить изменения JSON файла ?"_w, "/tmp/mqtt.json");
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(question, "Сохранить изменения JSON файла ?"_w) << c.name;
        EXPECT_EQ(caption, "/tmp/mqtt.json") << c.name;
        // After the answer, the global dialog pointer is null again.
        EXPECT_EQ(FOkDialog, nullptr) << c.name;
    }
}

TEST(MessageDialogs, YesNoButtonsTextsAndHalves) {
    TFOkDialog dialog(nullptr);
    EXPECT_EQ(Bytes(dialog.sBitBtnOk->text()), "Да"_w);
    EXPECT_EQ(Bytes(dialog.sBitBtnCancel->text()), "Нет"_w);
    dialog.show();
    // Covers an odd width and one below 475. For 801, Да is 400 wide (integer halving), and Нет
    // starts at 400 and is 401 wide, reaching the right edge.
    for (int width : {475, 600, 801, 300}) {
        dialog.resize(width, 198);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.sBitBtnOk->width(), dialog.width() / 2) << "width " << width;
        EXPECT_EQ(dialog.sBitBtnCancel->x(), dialog.sBitBtnOk->width()) << "width " << width;
        EXPECT_EQ(dialog.sBitBtnCancel->x() + dialog.sBitBtnCancel->width(), dialog.width())
            << "width " << width;
    }
    dialog.hide();
}

// The bounds a user gave the window come back in the next window of the run and of the next run.
TEST(MessageDialogs, BoundsComeBack) {
    // Supplies IniFile, and Restart for a new run of the program.
    SettingsRun run;
    struct Case {
        // The name is also the INI section where the form's bounds are stored.
        const char* name;
        std::function<void()> show;
    } cases[] = {{"MessageForm", [] { ShowInfoMessage(nullptr, "a", "b"); }},
                 {"FOkDialog", [] { AskConfirmation(nullptr, "a", "b"); }}};
    for (const Case& c : cases) {
        QRect wanted, seen1, seen2;
        {
            ModalAnswerer answerer;
            answerer.Then([&](QWidget* modal) {
                // setGeometry sets the inner rectangle. The frame rectangle, frame included, is
                // what is stored and what comes back.
                modal->setGeometry(40, 60, 520, 300);
                QCoreApplication::processEvents();
                wanted = modal->frameGeometry();
                modal->close();
            });
            c.show();
        }
        // The stored Width is the frame's width, not the 520 given to setGeometry.
        EXPECT_EQ(IniFile->ReadInteger(c.name, "Width", -1), wanted.width()) << c.name;
        // seen1 is read in the same run. Restart follows each show, so seen2 is read after a
        // restart.
        for (QRect* seen : {&seen1, &seen2}) {
            ModalAnswerer answerer;
            answerer.Then([seen](QWidget* modal) {
                *seen = modal->frameGeometry();
                modal->close();
            });
            c.show();
            run.Restart();
        }
        EXPECT_EQ(seen1, wanted) << c.name;
        EXPECT_EQ(seen2, wanted) << c.name << " (next run)";
    }
}

}  // namespace
