// The window that holds the register comes forward when a later run on the
// same data folder calls it (platform/InstanceChannel.h).
#pragma once

#include <string>

class QWidget;

// Listens for the data folder while the window exists; nothing when it cannot.
void AnswerRaiseCalls(QWidget* window, const std::string& dataFolder);
// Asks the holder's window to come forward; false when no window answers.
bool CallHolderWindow(const std::string& dataFolder);
