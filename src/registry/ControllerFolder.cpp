/*
 * Gives the path of a controller's mqtt.json and checks that the controller's Path lies inside the
 * data folder before any command uses it. When it does not, it builds the text to show, which
 * names the controller and tells how to give it a folder.
 */
#include "registry/ControllerFolder.h"

#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

std::string ConfigurationFile(std::string_view folder) {
    std::string file(folder);
    file += "/mqtt.json";
    return file;
}

bool CheckConfigurationFolder(const ZOREN_OBJECT& controller, std::string& error) {
    if (IsControllerFolderInside(controller.Path, DataFolder)) return true;
    const std::string_view hint = "Откройте его командой \"Изменить ...\" и нажмите OK."_w;
    // Three texts tell apart an absolute path outside the data folder, an empty Path and a
    // relative one; all end with the same hint.
    if (!controller.Path.empty() && controller.Path.front() == '/')
        error = std::string("Каталог контроллера \""_w) + controller.Name + "\" " +
                std::string("лежит вне папки данных: "_w) + controller.Path + "\n" + std::string(hint);
    else if (controller.Path.empty())
        error =
            std::string("Не задан каталог контроллера \""_w) + controller.Name + "\".\n" + std::string(hint);
    else
        error = std::string("Каталог контроллера \""_w) + controller.Name + "\" " +
                std::string("задан не полным путём: "_w) + controller.Path + "\n" + std::string(hint);
    return false;
}
