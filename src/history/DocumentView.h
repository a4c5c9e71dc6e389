// The read-only, highlighted document view shared by the history window and
// the compare view: the editor's lexer, font and gutter font.
#pragma once

class QDialog;
class QWidget;
class QsciScintilla;
class TJsonLexer;

// A read-only QScintilla named "SynEdit1" under parent, with its lexer (named
// "SynMultiSyn1") returned through lexer.
QsciScintilla* NewDocumentView(QWidget* parent, TJsonLexer*& lexer);
// Replaces the view's text (UTF-8), keeping it read-only.
void SetDocumentText(QsciScintilla* view, const char* utf8, int size);
// Escape in the view closes the dialog (the view would take the key for itself).
void CloseOnEscape(QDialog* dialog, QsciScintilla* view);
