/*
 * Asks in a modal warning box how to save text that Windows-1251 cannot hold, then maps the
 * clicked button to a TUnencodableChoice. The message and button labels come from UTF-8 literals,
 * while the caption goes through ToQString from 1251. Each button gets an object name, so it can
 * be found by name.
 */
#include "editor/AskUnencodable.h"

#include <QMessageBox>
#include <QPushButton>

#include "dialogs/WindowText.h"

TUnencodableChoice AskUnencodable(QWidget* owner, const std::string& charsUtf8, const std::string& caption) {
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("AskUnencodable"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(ToQString(caption));
    box.setText(QString::fromUtf8("В тексте есть символы, которых нет в кодировке файла (Windows-1251): ") +
                QString::fromStdString(charsUtf8) + QString::fromUtf8(".\nКак сохранить файл?"));
    QPushButton* utf8 = box.addButton(QString::fromUtf8("Сохранить в UTF-8"), QMessageBox::AcceptRole);
    utf8->setObjectName(QStringLiteral("ButtonUtf8"));
    QPushButton* marks = box.addButton(QString::fromUtf8("Сохранить с «?»"), QMessageBox::DestructiveRole);
    marks->setObjectName(QStringLiteral("ButtonQuestionMarks"));
    QPushButton* back = box.addButton(QString::fromUtf8("Вернуться к тексту"), QMessageBox::RejectRole);
    back->setObjectName(QStringLiteral("ButtonGoBack"));
    // Going back loses nothing, so it is what Enter and Escape do.
    box.setDefaultButton(back);
    box.setEscapeButton(back);
    box.exec();
    if (box.clickedButton() == utf8) return TUnencodableChoice::SaveUtf8;
    if (box.clickedButton() == marks) return TUnencodableChoice::SaveQuestionMarks;
    // Escape, Enter on the default button, the close box or no click at all count as going back.
    return TUnencodableChoice::GoBack;
}
