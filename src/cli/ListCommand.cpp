// list: the register as the main window's table shows it.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "platform/Cp1251.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

constexpr int kColumns = 6;
// Numbers right-aligned, texts left-aligned.
constexpr std::array<bool, kColumns> kRight = {true, false, false, true, true, false};

void PrintTable(const std::vector<std::array<std::string, kColumns>>& rows) {
    // 1251 text: one byte a character, so byte counts are widths.
    std::array<std::size_t, kColumns> width{};
    for (const auto& row : rows)
        for (int c = 0; c < kColumns; ++c) width[c] = std::max(width[c], row[c].size());
    for (const auto& row : rows) {
        std::string line;
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0) line += "  ";
            const std::string pad(width[c] - row[c].size(), ' ');
            line += kRight[c] ? pad + row[c] : row[c] + pad;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        cli::Out(line);
    }
}

}  // namespace

int ListCommand(const cli::Args& args) {
    bool json = false;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else
            return cli::UsageError("list", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
    }
    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    if (json) {
        cli::OutBytes(RegisterToJson(list, false));
        return cli::kSuccess;
    }
    std::vector<std::array<std::string, kColumns>> rows;
    rows.push_back({std::string("№"_w), std::string("Название"_w), std::string("IP Адрес"_w), "ID", "MQTT",
                    std::string("Примечание"_w)});
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& r = *list.Get(i);
        rows.push_back({std::to_string(i + 1) + ".", r.Name, r.Ip, std::to_string(r.MqttId),
                        std::to_string(r.MqttIndex), r.Comment});
    }
    PrintTable(rows);
    return cli::kSuccess;
}
