// The two context-menu commands that move a controller's configuration
// document between the controller and its mqtt.json.
#pragma once

class QWidget;
struct THttpResult;
struct ZOREN_OBJECT;

// "Прочитать конфигурацию ...": POST, then the reply becomes mqtt.json.
void ReadConfiguration(QWidget* owner, const ZOREN_OBJECT& controller);
// The read's exchange alone: the same POST with the same credentials, the
// document left in memory.
THttpResult FetchConfiguration(const ZOREN_OBJECT& controller);
// "Записать  конфигурацию ...": PUT of mqtt.json, then the controller's verdict.
void PutConfiguration(QWidget* owner, const ZOREN_OBJECT& controller);
