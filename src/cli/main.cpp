// zoren-cli: the register and the controllers' configurations from the
// command line, on the same settings file, data folder and controller folders
// as the windows. Nothing is asked interactively.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/CliSupport.h"
#include "cli/CommandHelp.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"

namespace {

struct Command {
    std::string_view name;
    int (*run)(const cli::Args&);
};

constexpr Command kCommands[] = {
    {"list", ListCommand},   {"read", ReadCommand},       {"write", WriteCommand},
    {"check", CheckCommand}, {"export", ExportCommand},   {"import", ImportCommand},
    {"diff", DiffCommand},   {"history", HistoryCommand},
    // The commissioning report.
    {"report", ReportCommand},
    {"set", SetCommand},     {"rollback", RollbackCommand},
    // Watching the broker.
    {"watch", WatchCommand},
    {"verify", VerifyCommand},
};

int Version() {
    std::uint16_t major = 0, minor = 0, release = 0, build = 0;
    if (!ReadFileVersion(fs1251::ProgramFilePath(), major, minor, release, build)) {
        cli::Err("Не удалось прочитать версию программы"_w);
        return cli::kFailure;
    }
    cli::Out("zoren-cli " + std::to_string(major) + "." + std::to_string(minor) + "." +
             std::to_string(release) + "." + std::to_string(build));
    return cli::kSuccess;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A closed pipe behind the output (`| head`) is a failed write giving status 1, never
    // a kill in the middle of a save that would leave its temporary file behind.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) return cli::UsageError("", "не указана команда"_w);
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        cli::Out(ProgramHelp());
        return cli::kSuccess;
    }
    if (first == "--version") return Version();
    // A history that cannot be written never fails a command; it is said on stderr.
    SetHistoryFaultHandler([](const std::string& text) { cli::Err(text); });
    InstallHistoryRecording();
    cli::Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (c.name != first) continue;
        if (cli::WantsHelp(args)) {
            cli::Out(CommandHelp(c.name));
            return cli::kSuccess;
        }
        const int status = c.run(args);
        // A full disk or a closed pipe behind the output is a failure, not a success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            cli::Err("Не удалось вывести результат"_w);
            return cli::kFailure;
        }
        return status;
    }
    return cli::UsageError("", std::string("неизвестная команда: "_w) + Utf8ToCp1251(first));
}
