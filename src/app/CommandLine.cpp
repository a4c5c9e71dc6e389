/*
 * Answers --help and --version before the caller opens any window. An empty command line and any
 * other arguments yield no status, and the program goes on. Help prints the UTF-8 usage text and
 * exits 0. Version prints the four parts read from the program's own file, or exits 1 when they
 * cannot be read.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "platform/FileVersion.h"

namespace {

// UTF-8: the terminal's encoding, not the model's 1251.
constexpr const char kHelp[] =
    "Использование: zoren-mqtt [-h | --help] [-v | --version]\n"
    "\n"
    "Конфигуратор ЗОРЕН-RF в режиме MQTT: реестр контроллеров, чтение, правка\n"
    "и запись их конфигурации по HTTP. Без параметров открывает главное окно.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -v, --version  показать версию программы и выйти\n"
    "\n"
    "Данные программы: $XDG_DATA_HOME/ZorEN_MQTT/ (без XDG_DATA_HOME:\n"
    "~/.local/share/ZorEN_MQTT/). Подробнее: man zoren-mqtt.\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    // Only the program name: nothing to parse, so no parser is built.
    if (argc < 2) return std::nullopt;
    QStringList arguments;
    // argv[0] goes in too; the parser takes the first entry as the program's name.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options are Qt's own or were always ignored: parse, never fail.
    parser.parse(arguments);
    // When both are given, help wins.
    if (parser.isSet(help)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::uint16_t major = 0, minor = 0, release = 0, build = 0;
        // The version is read from the running program's file, not compiled in; failure exits with
        // 1 and a message on standard error.
        if (!ReadFileVersion(fs1251::ProgramFilePath(), major, minor, release, build)) {
            std::fputs("zoren-mqtt: версия программы не прочитана из её файла\n", stderr);
            return 1;
        }
        std::printf("zoren-mqtt %u.%u.%u.%u\n", unsigned(major), unsigned(minor), unsigned(release),
                    unsigned(build));
        return 0;
    }
    return std::nullopt;
}
