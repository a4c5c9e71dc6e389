// Qt's own texts (file dialogs, standard buttons, text-field context menus)
// in Russian, like the rest of the interface.
#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

// Loads Qt's Russian catalogues from the system's Qt translations folder into
// the application, whatever the system's locale, and makes Russian the default
// locale (dates and sizes in the file dialogs). Returns the translators
// installed, owned by the application; empty when none is present (the
// package qt6-translations-l10n is missing): Qt's English texts then stay.
QList<QTranslator*> InstallRussianQtTranslations(QCoreApplication& app);
