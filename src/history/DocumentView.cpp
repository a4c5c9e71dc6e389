/*
 * Builds the read-only, highlighted QScintilla views that show documents, loads text into them,
 * and lets Escape close their dialog. NewDocumentView gives each view its own TJsonLexer, parented
 * to the view, and hands the lexer back through the reference. SetDocumentText lifts read-only for
 * each replacement. CloseOnEscape installs a filter object parented to the view.
 */
#include "history/DocumentView.h"

#include <Qsci/qsciscintilla.h>

#include <QDialog>
#include <QKeyEvent>

#include "editor/TJsonLexer.h"

QsciScintilla* NewDocumentView(QWidget* parent, TJsonLexer*& lexer) {
    auto* view = new QsciScintilla(parent);
    view->setObjectName(QStringLiteral("SynEdit1"));
    view->setUtf8(true);
    // The lexer is parented to the view, so the view deletes it. The pointer the caller gets does
    // not own the lexer.
    lexer = new TJsonLexer(view);
    lexer->setObjectName(QStringLiteral("SynMultiSyn1"));
    view->setFont(TJsonLexer::TextFont());
    view->setLexer(lexer);
    view->setTabWidth(8);
    view->setReadOnly(true);
    QFont gutter(QStringLiteral("Courier New"));
    gutter.setStyleHint(QFont::Monospace);
    gutter.setPointSizeF(8.25);  // 11 pixels at 96 dots per inch, as in the editor
    view->setMarginsFont(gutter);
    return view;
}

void SetDocumentText(QsciScintilla* view, const char* utf8, int size) {
    // Read-only is lifted around setText because a read-only Scintilla document does not take the
    // replacement. The view is read-only again afterwards.
    view->setReadOnly(false);
    view->setText(QString::fromUtf8(utf8, size));
    view->setReadOnly(true);
}

namespace {

class TEscapeCloser final : public QObject {
public:
    TEscapeCloser(QDialog* dialog, QObject* view) : QObject(view), dialog_(dialog) {}
    // Only a bare Escape press is taken: it rejects the dialog, and returning true keeps the key
    // from the view. Shift+Escape and other keys pass on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            dialog_->reject();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* dialog_;
};

}  // namespace

void CloseOnEscape(QDialog* dialog, QsciScintilla* view) {
    // The filter is parented to the view, so it is deleted along with the view.
    view->installEventFilter(new TEscapeCloser(dialog, view));
}
