/*
 * Finds the folders for files that come with the program. The installed data folder is worked out
 * from the program folder by path arithmetic alone. Skins are looked for beside the program first,
 * then in that data folder.
 */
#include "platform/ProgramTree.h"

#include <filesystem>

#include "platform/FileSystem.h"

#ifndef ZOREN_DATA_FROM_BIN
#define ZOREN_DATA_FROM_BIN "../share/zoren-mqtt"
#endif

std::string InstalledDataFolder(const std::string& programFolder) {
    // Lexical only: the bytes are 1251, and the folder need not exist.
    std::filesystem::path path(programFolder + ZOREN_DATA_FROM_BIN "/");
    return path.lexically_normal().string();
}

std::string ProgramSkinFolder(const std::string& programFolder) {
    std::string beside = programFolder + "Skins";
    if (fs1251::DirectoryExists(beside)) return beside;
    std::string installed = InstalledDataFolder(programFolder) + "Skins";
    if (fs1251::DirectoryExists(installed)) return installed;
    return {};
}
