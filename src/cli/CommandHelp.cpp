/*
 * Keeps every help text in one constant table of name, one-line summary and full usage, and builds
 * both help screens from it. ProgramHelp lists each entry's name and summary under the program's
 * usage, in table order. CommandHelp returns one entry's usage by exact name. A command missing
 * from the table gets no line in the list and an empty usage text.
 */
#include "cli/CommandHelp.h"

#include "platform/Cp1251.h"

namespace {

// One table entry; its position in kHelp is its position in the command list.
struct Help {
    std::string_view name;
    std::string_view summary;
    std::string_view usage;
};

constexpr Help kHelp[] = {
    {"list", "реестр контроллеров, как его показывает главное окно"_w,
     "zoren-cli list [--json]\n"
     "\n"
     "Реестр контроллеров: номер, название, IP адрес, ID, MQTT, примечание.\n"
     "  --json   тот же список в виде JSON (без логинов и паролей)"_w},
    {"read", "прочитать конфигурацию из контроллера в его mqtt.json"_w,
     "zoren-cli read ИМЯ | --all [--jobs N]\n"
     "\n"
     "Читает конфигурацию контроллера ИМЯ (или всех контроллеров реестра) и\n"
     "сохраняет её в mqtt.json в папке контроллера.\n"
     "  --all      все контроллеры по порядку реестра\n"
     "  --jobs N   принимается для совместимости; контроллеры читаются по очереди"_w},
    {"write", "записать конфигурацию в контроллер"_w,
     "zoren-cli write ИМЯ [--file ФАЙЛ]\n"
     "\n"
     "Отправляет mqtt.json из папки контроллера (или ФАЙЛ) в контроллер ИМЯ и\n"
     "печатает его ответ. Код возврата 0 только при ответе об успешной записи.\n"
     "  --file ФАЙЛ   отправить этот файл"_w},
    {"check", "проверить файл конфигурации"_w,
     "zoren-cli check ФАЙЛ\n"
     "\n"
     "Читает ФАЙЛ так же, как редактор конфигурации, и печатает сводку\n"
     "(брокер, здания, блоки) или ошибку в виде ФАЙЛ:СТРОКА:СТОЛБЕЦ: сообщение."_w},
    {"export", "выгрузить реестр в JSON"_w,
     "zoren-cli export [--with-passwords] [-o ФАЙЛ]\n"
     "\n"
     "Печатает реестр в виде JSON (или записывает его в ФАЙЛ).\n"
     "  --with-passwords   вместе с логинами и паролями\n"
     "  -o ФАЙЛ            записать в ФАЙЛ"_w},
    {"import", "добавить контроллеры из JSON в реестр"_w,
     "zoren-cli import ФАЙЛ [--replace]\n"
     "\n"
     "Добавляет в реестр контроллеры из ФАЙЛА (формат команды export). Контроллер\n"
     "с занятым именем пропускается, с --replace заменяет запись с этим именем.\n"
     "Не выполняется, пока реестр открыт в окне программы."_w},
};

}  // namespace

std::string ProgramHelp() {
    std::string text(
        "zoren-cli КОМАНДА [ПАРАМЕТРЫ]\n"
        "\n"
        "Реестр контроллеров ЗОРЕН-RF и их конфигурации из командной строки.\n"
        "\n"
        "Команды:\n"_w);
    for (const Help& h : kHelp) {
        text += "  ";
        text += h.name;
        // Pads each name to eight columns so the summaries line up; a six-letter name such as
        // export gets two blanks.
        text += std::string(8 - h.name.size(), ' ');
        text += h.summary;
        text += '\n';
    }
    text +=
        "\n"
        "  zoren-cli КОМАНДА --help   справка по команде\n"
        "  zoren-cli --version        версия программы"_w;
    return text;
}

std::string CommandHelp(std::string_view command) {
    for (const Help& h : kHelp)
        if (h.name == command) return std::string(h.usage);
    return {};
}
