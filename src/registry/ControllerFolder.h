// Where a controller's configuration lives: its working folder inside the data
// folder's Objects and the mqtt.json in it. Every command that reads or writes
// that file asks here first, so none of them reaches outside the data folder.
#pragma once

#include <string>
#include <string_view>

struct ZOREN_OBJECT;

// The controller's mqtt.json inside its working folder.
std::string ConfigurationFile(std::string_view folder);
// Whether the controller's Path can hold its mqtt.json: a folder inside the
// data folder's Objects (IsControllerFolderInside with DataFolder). A
// hand-edited or old register may lack it or point anywhere else, and an empty
// Path would put the document at the file system's root. Otherwise false with
// the error text to show, which tells how to give the controller its folder.
bool CheckConfigurationFolder(const ZOREN_OBJECT& controller, std::string& error);
