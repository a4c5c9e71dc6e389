// The question before a save that would lose characters: the file's code page
// (Windows-1251) cannot hold some of the typed characters.
#pragma once

#include <string>

class QWidget;

enum class TUnencodableChoice { SaveUtf8, SaveQuestionMarks, GoBack };

// Asks, naming the characters (a UTF-8 list with their lines and columns),
// whether to save the file as UTF-8, save it with "?" in their place, or go
// back to the text. The caption is the file's path (1251). Escape and the
// close box go back.
TUnencodableChoice AskUnencodable(QWidget* owner, const std::string& charsUtf8, const std::string& caption);
