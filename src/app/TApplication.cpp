/*
 * Catches any exception that escapes a Qt event handler, shows its text in an error box and
 * returns false for that event, so the run carries on.
 */
#include "app/TApplication.h"

#include <exception>

#include "app/QtTranslations.h"
#include "dialogs/MessageDialogs.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's own windows (the file dialogs) speak the program's language, whatever the system's.
    InstallRussianQtTranslations(*this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void ShowCurrentException() {
    std::string text;
    try {
        // Must run inside a catch block, because a bare rethrow with no active exception ends the
        // program; a non-standard exception leaves the text empty.
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    ShowErrorMessage(QApplication::activeWindow(), text, "ZorEN_MQTT");
}
