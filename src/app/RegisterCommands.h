// "Экспорт реестра ..." and "Импорт реестра ..." of the "Сервис" menu: the
// file dialogs and messages around the register document of the core.
#pragma once

#include <string>

class TFormZorenMain;

void ExportRegisterClick(TFormZorenMain& window);
void ImportRegisterClick(TFormZorenMain& window);

// The work after the file dialogs (paths in 1251), with the window's messages.
void ExportRegisterTo(TFormZorenMain& window, const std::string& file, bool withCredentials);
void ImportRegisterFrom(TFormZorenMain& window, const std::string& file);
