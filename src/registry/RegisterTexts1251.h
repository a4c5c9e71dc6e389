// The check an imported register passes before any record is taken: the
// register keeps its names and comments in Windows-1251, so a text that code
// page cannot hold would be stored with "?" in place of its characters.
#pragma once

#include <string>

class TJSONValue;

// Whether every object of the "controllers" array has a "Name" and a
// "Comment" that 1251 can hold. Otherwise false with error (1251) naming each
// refused text with its record's number, the characters that do not fit shown as "?".
bool RegisterTextsFit1251(const TJSONValue& controllers, std::string& error);
