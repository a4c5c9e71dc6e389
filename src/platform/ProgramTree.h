// Where the files that come with the program lie, found from the program
// file's own folder: beside it in a build folder or an unpacked copy, or in
// the installed tree's data folder (<prefix>/share/zoren-mqtt for a program
// in <prefix>/bin).
#pragma once

#include <string>

// The installed data folder for a program in programFolder (1251, ending in
// '/'): programFolder + "../share/zoren-mqtt/", made lexically normal, for
// example "/usr/share/zoren-mqtt/" for "/usr/bin/".
std::string InstalledDataFolder(const std::string& programFolder);

// The skins that come with the program: programFolder + "Skins" when that
// folder exists, else the installed data folder's "Skins" when that exists,
// else empty. No trailing '/'.
std::string ProgramSkinFolder(const std::string& programFolder);
