// The main window's group commands: "Изменить во всех ..." and "Записать все
// конфигурации ...".
#pragma once

class TFormZorenMain;
class TFormBulkEdit;
class TFormBulkWrite;

// Opens the group edit window over the register (or the selected controller).
void StartBulkEdit(TFormZorenMain* main);
// Opens the staged write window; the register's own commands are off while a
// write runs. With the window open it is brought forward instead.
void StartBulkWrite(TFormZorenMain* main);

// The windows while they exist.
extern TFormBulkEdit* FormBulkEdit;
extern TFormBulkWrite* FormBulkWrite;
