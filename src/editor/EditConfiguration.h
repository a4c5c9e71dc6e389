// "Редактировать конфигурацию ...": opens the configuration editor on the
// controller's mqtt.json, or reports the missing file.
#pragma once

class QWidget;
struct ZOREN_OBJECT;

void EditConfiguration(QWidget* owner, ZOREN_OBJECT& controller);
// The same, with the caret placed at a 1-based line and column (characters) once the text is shown.
void EditConfigurationAt(QWidget* owner, ZOREN_OBJECT& controller, int line, int column);
