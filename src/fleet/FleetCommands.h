// The main window's commands over the whole register: "Прочитать все
// конфигурации ..." and "Проверить связь ...".
#pragma once

#include <functional>

#include "fleet/FleetProgress.h"

class QWidget;
class TFormFleet;

// Opens the progress window (owned by main) over every controller of the
// register and starts the operation; lockRegister(true) disables the register's
// own commands, lockRegister(false) enables them when it ends. With an operation
// already running its window is brought forward instead.
void StartFleetOperation(QWidget* main, TFleetMode mode, std::function<void(bool locked)> lockRegister);

// The progress window while it exists.
extern TFormFleet* FormFleet;
