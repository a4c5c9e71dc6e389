// list: the register as the main window's table shows it.
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "platform/Cp1251.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"

// Prints the register either as a table or, with --json, as the JSON document that export writes
// without passwords. Only the words "--" and "--json", when IsOptionWord takes them as options,
// are accepted; any other argument ends the command with a usage error before the register is
// loaded.
int ListCommand(const cli::Args& args) {
    bool json = false;
    bool ended = false;
    for (const std::string& a : args) {
        if (cli::IsOptionWord(a, ended) && (a == "--" || a == "--json")) {
            json = json || a == "--json";
            continue;
        }
        return cli::UsageError("list", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
    }
    cli::FindDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    if (json) {
        cli::OutBytes(RegisterToJson(list, false));
        return cli::kSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({std::string("№"_w), std::string("Название"_w), std::string("IP Адрес"_w), "ID", "MQTT",
                    std::string("Примечание"_w)});
    // Row numbers count from 1, so the third record shows as "3.". The header row comes first, so
    // PrintTable gets Count() + 1 rows.
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& r = *list.Get(i);
        rows.push_back({std::to_string(i + 1) + ".", r.Name, r.Ip, std::to_string(r.MqttId),
                        std::to_string(r.MqttIndex), r.Comment});
    }
    // Numbers right-aligned, texts left-aligned.
    cli::PrintTable(rows, {true, false, false, true, true, false});
    return cli::kSuccess;
}
