// check: a configuration file through the JSON reader and the configuration
// walk the editor runs, with a short summary or the reader's fault.
#include <string>

#include "cli/CliSupport.h"
#include "config/BUILDING_DATA.h"
#include "config/ConfigurationDocument.h"
#include "config/MAIN_DATA.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

int CheckCommand(const cli::Args& args) {
    if (args.empty()) return cli::UsageError("check", "укажите файл"_w);
    if (args.size() > 1)
        return cli::UsageError("check", std::string("лишний параметр: "_w) + Utf8ToCp1251(args[1]));
    if (args[0].size() > 1 && args[0][0] == '-')
        return cli::UsageError("check", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(args[0]));
    const std::string file = Utf8ToCp1251(args[0]);
    if (!fs1251::FileExists(file)) {
        cli::Err(std::string("Нет файла: "_w) + file);
        return cli::kFailure;
    }

    TJSONValue root;
    DEVICE_LIST blocks;
    try {
        ReadConfigurationDocument(file, root, blocks);
    } catch (const std::exception& e) {
        std::string bytes, error;
        fs1251::ReadWholeFile(file, bytes, error);
        cli::ReportReaderFault(file, bytes, e.what());
        return cli::kFailure;
    }

    int kinds[3] = {0, 0, 0};
    for (int i = 0; i < blocks.Count(); ++i) ++kinds[blocks.Get(i)->kind];
    const TJSONValue* buildings = root.ByPath("buildings");
    const int buildingCount =
        buildings && buildings->ValueType == TJSONValueType::jtArray ? buildings->Count() : 0;
    cli::Out(std::string("Брокер MQTT: "_w) +
             (MainData.host.empty() ? std::string("(не задан)"_w) : MainData.host) + ":" +
             std::to_string(MainData.port));
    std::string building = std::string("Зданий: "_w) + std::to_string(buildingCount);
    if (buildingCount > 0)
        building += std::string(", первое: "_w) + (BuildingData.id.empty() ? "-" : BuildingData.id) + " (" +
                    BuildingData.connectionType + ")";
    cli::Out(building);
    cli::Out(std::string("Блоков: "_w) + std::to_string(blocks.Count()) + " (SYS " +
             std::to_string(kinds[0]) + ", VELT " + std::to_string(kinds[1]) + ", RUML " +
             std::to_string(kinds[2]) + ")");
    return cli::kSuccess;
}
