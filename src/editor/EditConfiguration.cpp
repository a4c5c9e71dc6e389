// The main window's command that opens the editor on the controller's mqtt.json.
#include "editor/EditConfiguration.h"

#include <QTimer>
#include <string>

#include "dialogs/MessageDialogs.h"
#include "editor/TFormJsonEditor.h"
#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"

void EditConfiguration(QWidget* owner, ZOREN_OBJECT& controller) { EditConfigurationAt(owner, controller, 0, 0); }

void EditConfigurationAt(QWidget* owner, ZOREN_OBJECT& controller, int line, int column) {
    if (std::string error; !CheckConfigurationFolder(controller, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    fs1251::CreateDir(controller.Path);
    const std::string file = controller.Path + "/mqtt.json";
    if (!fs1251::FileExists(file)) {
        ShowErrorMessage(owner, std::string("Нет файла: "_w) + file, "Ошибка"_w);
        return;
    }
    TFormJsonEditor editor(owner, &controller);
    FormJsonEditor = &editor;
    editor.FilePath = file;
    // The text is loaded when the window is first shown; the caret goes there after that.
    if (line > 0) QTimer::singleShot(0, &editor, [&editor, line, column] { editor.GoToLineColumn(line, column); });
    editor.exec();
    FormJsonEditor = nullptr;
}
