// What every command of zoren-cli shares: the terminal's text (UTF-8 outside,
// 1251 inside), the exit statuses, usage errors, and the register of the data
// folder the windows use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ZOREN_OBJECT_LIST;
struct ZOREN_OBJECT;

namespace cli {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

using Args = std::vector<std::string>;

// Writes 1251 text to standard output / standard error in UTF-8, with a line feed.
void Out(std::string_view text1251);
void Err(std::string_view text1251);
// Writes bytes to standard output as they are.
void OutBytes(std::string_view bytes);
// Rows of 1251 cells as aligned columns two blanks apart, each column padded
// on the left where right[column] is set; trailing blanks cut.
void PrintTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right);
// "zoren-cli: <problem>" and the hint to --help on standard error; returns kUsage.
int UsageError(std::string_view command, std::string_view problem1251);
// Whether the arguments ask for the command's help (before a "--").
bool WantsHelp(const Args& args);
// Whether a is an option word: it begins with "-" (and is not "-" alone) and no
// "--" came before it. The "--" itself sets ended and is no operand either:
// skip it when ended turns true. After it every word is an operand, so that a
// controller named "-1" can be given.
bool IsOptionWord(const std::string& a, bool& ended);

// The data folder the windows use (created when missing), DataFolder set to it.
void OpenDataFolder();
// The same folder for a command that only reads: nothing is created or changed.
void FindDataFolder();
// The settings file of the data folder, as a 1251 path.
std::string SettingsFile();
// Loads the register from the settings file; false (with error shown) when it
// cannot be read. A missing file is an empty register and is not created.
// fleetConnections, when given, gets the file's cap on concurrent reads, as the window reads it.
bool LoadRegister(ZOREN_OBJECT_LIST& list, int* fleetConnections = nullptr);
// The controller a command-line name (UTF-8) stands for, by the register's
// name rule; null after "Нет контроллера: <name>" on standard error.
ZOREN_OBJECT* FindController(const ZOREN_OBJECT_LIST& list, std::string_view nameUtf8);

// Whether the controller has a working folder (one never confirmed in the
// editor has none); false after "Не задана папка контроллера: <name>" on standard error.
bool HasControllerFolder(const ZOREN_OBJECT& controller);

// Reads a whole file (1251 path); false after "Нет файла: <file>" or
// "<file>: <system text>" on standard error.
bool ReadInputFile(const std::string& file, std::string& bytes);

// Position of a JSON reader's fault ("... pos N") in the file's bytes, as
// 1-based line and column (characters for UTF-8 text, bytes otherwise);
// false when the message names no position.
bool ReaderFaultLocation(std::string_view bytes, std::string_view message, int& line, int& column);
// The 1-based line and column of a byte offset, counted as ReaderFaultLocation counts them.
void LineColumnAt(std::string_view bytes, std::size_t offset, int& line, int& column);
// "<file>:<line>:<column>: <message>" for the byte offset on standard error, or
// "<file>: <message>" when the offset lies outside the bytes (npos).
void ReportFaultAt(const std::string& file, std::string_view bytes, std::size_t offset, const std::string& message);
// "<file>:<line>:<column>: <message>" on standard error, or "<file>: <message>"
// when the message names no position.
void ReportReaderFault(const std::string& file, std::string_view bytes, const std::string& message);

}  // namespace cli

// The commands; each takes the arguments after its name and returns the exit status.
int ListCommand(const cli::Args& args);
int ReadCommand(const cli::Args& args);
int WriteCommand(const cli::Args& args);
int CheckCommand(const cli::Args& args);
int ExportCommand(const cli::Args& args);
int ImportCommand(const cli::Args& args);
int DiffCommand(const cli::Args& args);
int HistoryCommand(const cli::Args& args);
int ReportCommand(const cli::Args& args);
int SetCommand(const cli::Args& args);
int RollbackCommand(const cli::Args& args);
// write --all / --names: the staged write of many controllers.
bool IsBulkWrite(const cli::Args& args);
int BulkWriteCommand(const cli::Args& args);
// Watching the broker (WatchCommands.cpp).
int WatchCommand(const cli::Args& args);
int VerifyCommand(const cli::Args& args);
