// The help texts of zoren-cli (1251).
#pragma once

#include <string>
#include <string_view>

// The program's help: usage and the list of commands.
std::string ProgramHelp();
// One command's usage and options; empty for an unknown command.
std::string CommandHelp(std::string_view command);
