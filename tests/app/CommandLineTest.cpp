// The window program run as a process with --help and --version.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
    std::string out;
    int status = -1;
};

// Runs the built program with no display at all: were a window to open, Qt
// would find no X server and abort instead of answering.
ProgramRun RunProgram(const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" ZOREN_PROGRAM_PATH "' " +
                          arguments + " 2>/dev/null";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CommandLine, VersionComesFromTheVersionRecordWithoutAWindow) {
    const std::string expected = "zoren-mqtt " ZOREN_PROJECT_VERSION "\n";
    for (const char* option : {"--version", "-v"}) {
        ProgramRun run = RunProgram(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out, expected) << option;
    }
}

TEST(CommandLine, HelpListsTheOptionsInRussianWithoutAWindow) {
    for (const char* option : {"--help", "-h", "-platform offscreen --help"}) {
        ProgramRun run = RunProgram(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out.rfind("Использование: zoren-mqtt [-h | --help] [-v | --version]\n", 0), 0u)
            << option << "\n"
            << run.out;
        EXPECT_NE(run.out.find("  -v, --version  показать версию программы и выйти\n"), std::string::npos)
            << option;
    }
}
