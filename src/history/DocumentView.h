// The read-only, highlighted document view shared by the history window and
// the compare view: the editor's lexer, font and gutter font.
#pragma once

class QWidget;
class QsciScintilla;
class TJsonLexer;

// A read-only QScintilla named "SynEdit1" under parent, with its lexer (named
// "SynMultiSyn1") returned through lexer.
QsciScintilla* NewDocumentView(QWidget* parent, TJsonLexer*& lexer);
// Replaces the view's text (UTF-8), keeping it read-only.
void SetDocumentText(QsciScintilla* view, const char* utf8, int size);
