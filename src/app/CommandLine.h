// The window program's command line: --help and --version are answered on
// standard output before any window or display is opened.
#pragma once

#include <optional>

// The exit status when the arguments ask for the help text or the version,
// nothing when the program should go on and open its window. Other arguments
// are left to Qt (-platform, -style, ...) and otherwise ignored, as before.
std::optional<int> AnswerCommandLine(int argc, char** argv);
