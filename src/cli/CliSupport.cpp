/*
 * Holds the helpers the commands share. They write 1251 text to the terminal as UTF-8, print
 * aligned tables, report usage errors and detect help requests, locate the data folder, load the
 * register from its settings file, and turn JSON reader faults or byte offsets into
 * file:line:column messages. SettingsFile builds its path from DataFolder, so OpenDataFolder or
 * FindDataFolder must run before SettingsFile or LoadRegister. ReaderFaultLocation and
 * ReportFaultAt both count positions through LineColumnAt, so every command reports them the same
 * way.
 */
#include "cli/CliSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "exchange/ConfigExchange.h"
#include "fleet/FleetProgress.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "storage/TFastIniFile.h"

namespace cli {

namespace {
// Each call converts the 1251 text to UTF-8 and appends a line feed, so callers never pass their
// own newline.
void Write(std::FILE* to, std::string_view text1251) {
    const std::string utf8 = Cp1251ToUtf8(text1251) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), to);
}
}  // namespace

void Out(std::string_view text1251) { Write(stdout, text1251); }
void Err(std::string_view text1251) { Write(stderr, text1251); }
void OutBytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void PrintTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right) {
    // 1251 text: one byte a character, so byte counts are widths.
    std::vector<std::size_t> width(right.size(), 0);
    // Each width is the longest cell in its column. Cells beyond right.size() are dropped, and a
    // row shorter than the others simply ends early.
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size() && c < width.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) {
            if (c > 0) line += "  ";
            // With width 5, the cell "12" gets three blanks: before it in a right-aligned column,
            // after it otherwise.
            const std::string pad(width[c] - row[c].size(), ' ');
            line += right[c] ? pad + row[c] : row[c] + pad;
        }
        // Cuts the last column's padding; a row of only blanks becomes empty, because
        // find_last_not_of gives npos and npos + 1 wraps to 0.
        line.erase(line.find_last_not_of(' ') + 1);
        Out(line);
    }
}

int UsageError(std::string_view command, std::string_view problem1251) {
    Err("zoren-cli: " + std::string(problem1251));
    // An empty command points to the program-wide help, "zoren-cli --help", with no extra blank.
    Err(std::string("Справка: zoren-cli "_w) + std::string(command) + (command.empty() ? "" : " ") +
        "--help");
    return kUsage;
}

bool WantsHelp(const Args& args) {
    for (const std::string& a : args) {
        // A bare -- ends the search, so a --help after it is taken as an operand.
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

bool IsOptionWord(const std::string& a, bool& ended) {
    if (ended) return false;
    if (a == "--") {
        ended = true;
        return true;
    }
    // A lone - is not an option, so it can stand as an operand.
    return a.size() > 1 && a[0] == '-';
}

void OpenDataFolder() { DataFolder = MakeDataFolder("ZorEN_MQTT"); }

void FindDataFolder() { DataFolder = ::FindDataFolder("ZorEN_MQTT"); }

std::string SettingsFile() { return DataFolder + "ZorEN_MQTT.ini"; }

bool LoadRegister(ZOREN_OBJECT_LIST& list, int* fleetConnections) {
    // Loading creates a missing file; a command that reads the register changes nothing.
    TFastIniFile ini(SettingsFile(), true);
    if (fs1251::PathExists(SettingsFile())) ini.Load();
    if (ini.Failed) {
        Err(std::string("Не удалось прочитать файл настроек: "_w) + SettingsFile());
        return false;
    }
    list.Load(ini);
    // Loading also pins the history's version limit from the same file, so later history calls in
    // this run use that setting.
    PinHistoryMaxVersions(HistoryMaxVersionsIn(ini));
    if (fleetConnections) *fleetConnections = FleetConnectionsSetting(&ini);
    return true;
}

ZOREN_OBJECT* FindController(const ZOREN_OBJECT_LIST& list, std::string_view nameUtf8) {
    const std::string name = Utf8ToCp1251(nameUtf8);
    ZOREN_OBJECT* found = FindNameHolder(list, name);
    if (!found) Err(std::string("Нет контроллера: "_w) + name);
    return found;
}

bool HasControllerFolder(const ZOREN_OBJECT& controller) {
    std::string error;
    if (CheckConfigurationFolder(controller, error)) return true;
    Err(error);
    return false;
}

bool ReadInputFile(const std::string& file, std::string& bytes) {
    if (!fs1251::FileExists(file)) {
        Err(std::string("Нет файла: "_w) + file);
        return false;
    }
    std::string error;
    if (fs1251::ReadWholeFile(file, bytes, error)) return true;
    Err(file + ": " + error);
    return false;
}

bool ReaderFaultLocation(std::string_view bytes, std::string_view message, int& line, int& column) {
    // Uses the last "pos " in the message, so an earlier occurrence inside quoted text does not
    // win. For example, "unexpected token at pos 17" gives byte offset 17.
    const std::size_t at = message.rfind("pos ");
    if (at == std::string_view::npos) return false;
    std::size_t end = at + 4;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    // A "pos " with no digits after it counts as no position.
    if (end == at + 4) return false;
    const std::size_t pos = std::strtoull(std::string(message.substr(at + 4, end - at - 4)).c_str(), nullptr, 10);
    LineColumnAt(bytes, pos, line, column);
    return true;
}

void LineColumnAt(std::string_view bytes, std::size_t pos, int& line, int& column) {
    // An offset past the end is clamped, giving the position just after the last byte.
    if (pos > bytes.size()) pos = bytes.size();
    const bool utf8 = IsValidUtf8(bytes);
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (c != '\r' && !(utf8 && (c & 0xC0) == 0x80)) {
            ++column;  // a UTF-8 continuation byte is part of the character before it
        }
    }
}

void ReportFaultAt(const std::string& file, std::string_view bytes, std::size_t offset, const std::string& message) {
    // Unlike LineColumnAt, which clamps, an offset past the end here drops the position from the
    // message.
    if (offset > bytes.size()) {
        Err(file + ": " + message);
        return;
    }
    int line = 0, column = 0;
    LineColumnAt(bytes, offset, line, column);
    Err(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message);
}

void ReportReaderFault(const std::string& file, std::string_view bytes, const std::string& message) {
    int line = 0, column = 0;
    if (ReaderFaultLocation(bytes, message, line, column))
        Err(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message);
    else
        Err(file + ": " + message);
}

}  // namespace cli
