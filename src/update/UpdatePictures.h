// Pictures of the update and about windows, drawn in code: the program's own
// picture and the picture of the "Обновить" button.
#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's picture: a controller box with an antenna and signal arcs.
QPixmap DrawProgramPicture(int size);
// The same picture painted on any device, in a size × size square at the painter's origin
// (the desktop icons are made from it at build time).
void PaintProgramPicture(QPainter& painter, int size);
// The program's picture as the application's window icon, at the sizes window managers and
// task bars ask for.
QIcon DrawProgramIcon();
// A download arrow over a tray, for the upgrade button.
QPixmap DrawUpgradePicture(int size);
