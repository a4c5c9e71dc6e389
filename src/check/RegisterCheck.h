// The check of every controller's local mqtt.json, with the rules across the
// register: what "check --all" and the register-wide window show.
#pragma once

#include <string>
#include <vector>

#include "check/ConfigChecker.h"

class ZOREN_OBJECT_LIST;

struct TRegisterCheckRow {
    std::string Name;     // the controller's name (1251)
    std::string File;     // its mqtt.json (1251 path); empty when it has no folder
    std::string Problem;  // why the file was not checked ("Нет файла: ...", ...); empty when it was
    std::vector<TFinding> Findings;
    TFindingCounts Counts;
};

// Reads a file to check (1251 path): only a regular file is read, so a FIFO
// or a device never blocks. False with a Russian problem text naming the file
// ("Нет файла: F", "F: Нет доступа (Permission denied)", ...).
bool ReadFileToCheck(const std::string& file, std::string& bytes, std::string& problem);

// Every controller of the register in its order, each local mqtt.json checked.
std::vector<TRegisterCheckRow> CheckRegister(const ZOREN_OBJECT_LIST& list);
