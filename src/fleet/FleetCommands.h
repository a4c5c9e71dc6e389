// The main window's commands over the whole register: "Прочитать все
// конфигурации ..." and "Проверить связь ...".
#pragma once

#include "fleet/FleetProgress.h"

class TFormZorenMain;
class TFormFleet;

// Opens the progress window over every controller of the register and starts
// the operation; the register's own commands stay disabled until it ends. With
// an operation already running its window is brought forward instead.
void StartFleetOperation(TFormZorenMain* main, TFleetMode mode);

// The progress window while it exists.
extern TFormFleet* FormFleet;
