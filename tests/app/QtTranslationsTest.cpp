// Qt's own dialogs were in English in an otherwise Russian program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include "app/QtTranslations.h"

namespace {

// Returns true only when the text has at least one character in the Cyrillic block U+0400..U+04FF
// and no ASCII Latin letter at all, so an empty string, digits or punctuation alone, or a caption
// that mixes in one English word all count as not Russian.
bool IsRussian(const QString& text) {
    bool cyrillic = false;
    for (QChar c : text) {
        // A Cyrillic character only marks the text, while the first Latin letter decides at once,
        // so the loop stops early on any English caption.
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) cyrillic = true;
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return false;
    }
    return cyrillic;
}

TEST(QtTranslations, FileDialogIsRussianWhateverTheLocale) {
    // The default locale is saved so that it can be put back at the end and does not leak into
    // later tests.
    const QLocale before;
    // Starting from an English default means a pass shows that the installer switches to Russian
    // whatever the system locale; the check just after the install confirms that the default
    // became Russian.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // an English system
    const QList<QTranslator*> installed = InstallRussianQtTranslations(*qApp);
    ASSERT_FALSE(installed.isEmpty()) << "Qt's Russian catalogue not found (qt6-translations-l10n)";
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    {
        QFileDialog dialog(nullptr);
        // The non-native dialog is Qt's own widget tree, so its button box and named labels can be
        // found with findChild and read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList texts;
        for (QPushButton* b : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            texts << b->text();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texts << dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
        // Five texts are expected: the three labels plus the button box's two buttons. Any other
        // count means the dialog was built differently, and the per-text checks would prove
        // nothing.
        ASSERT_EQ(texts.size(), 5) << texts.join(QLatin1Char('|')).toStdString();
        for (const QString& t : texts) EXPECT_TRUE(IsRussian(t)) << t.toStdString();
    }
    qDeleteAll(installed);  // a deleted translator leaves the application
    QLocale::setDefault(before);
    // Once the translators are deleted and the locale is restored, the lookup returns its source
    // text unchanged, which shows that nothing Russian stayed installed.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

}  // namespace
