// The history's commands for the selected controller, wired into the "Сервис"
// menu and the table's context menu by the main window.
#pragma once

class QLabel;
class QWidget;
struct ZOREN_OBJECT;

// "История конфигураций ...": the history window of the controller.
void ShowConfigurationHistory(QWidget* owner, const ZOREN_OBJECT& controller);
// "Сравнить с контроллером ...": reads the controller's document as the read
// command does, into memory, and shows what writing mqtt.json would change on
// it. Changes no file; errors are shown as the read command shows them.
void CompareWithController(QWidget* owner, const ZOREN_OBJECT& controller);
// Shows every history fault in the label (the status bar's second panel) for
// as long as the label exists.
void ShowHistoryFaultsIn(QLabel* panel);
