// The main window's group commands: "Изменить во всех ..." and "Записать все
// конфигурации ...".
#pragma once

#include <functional>

class QWidget;
struct ZOREN_OBJECT;
class TFormBulkEdit;
class TFormBulkWrite;

// Opens the group edit window over the register (or the selected controller, may be null).
void StartBulkEdit(QWidget* main, const ZOREN_OBJECT* selected);
// Opens the staged write window; lockRegister(true) turns the register's own
// commands off while a write runs, lockRegister(false) on again. With the window
// open it is brought forward instead.
void StartBulkWrite(QWidget* main, const ZOREN_OBJECT* selected,
                    std::function<void(bool locked)> lockRegister);

// The windows while they exist.
extern TFormBulkEdit* FormBulkEdit;
extern TFormBulkWrite* FormBulkWrite;
