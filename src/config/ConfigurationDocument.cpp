// The document walk.
#include "config/ConfigurationDocument.h"

#include "config/BUILDING_DATA.h"
#include "config/MAIN_DATA.h"

// Walks the document into the application's global MainData and BuildingData through the
// four-argument overload, so a check that passes its own records leaves these globals alone.
void ReadConfiguration(const TJSONValue& root, DEVICE_LIST& blocks) {
    ReadConfiguration(root, MainData, BuildingData, blocks);
}

void ReadConfiguration(const TJSONValue& root, MAIN_DATA& main, BUILDING_DATA& buildingData,
                       DEVICE_LIST& blocks) {
    main.LoadFromJson(root);
    // Only the first element of "buildings" is read. When "buildings" is missing or empty, the
    // walk stops after the main record, leaving BuildingData and the block list untouched.
    const TJSONValue* buildings = root.ByPath("buildings");
    const TJSONValue* building = buildings ? buildings->GetByIndex(0) : nullptr;
    if (!building) return;
    buildingData.LoadFromJson(*building);
    const TJSONValue* devices = building->ByPath("devices");
    if (!devices) return;
    for (int i = 0; i < devices->Count(); ++i) {
        const TJSONValue* element = devices->GetByIndex(i);
        if (element->ValueType != TJSONValueType::jtObject) continue;
        // An element with no "type" gets "", which matches none of the three names and is skipped
        // like any unknown type.
        const std::string type = element->DefValue("type", "");
        int kind;
        if (type == "SYS") kind = 0;
        else if (type == "VELT") kind = 1;
        else if (type == "RUML") kind = 2;
        else continue;
        DEVICE* block = blocks.Add(kind);
        // The block is added before it loads, so on any exception the last element, this block, is
        // deleted and the exception rethrown; earlier blocks stay.
        try {
            block->LoadFromJson(element);
        } catch (...) {
            // A half-read block would show wrong settings: only whole blocks stay.
            blocks.Delete(blocks.Count() - 1);
            throw;
        }
    }
}

void ReadConfigurationDocument(const std::string& fileName, TJSONValue& root, DEVICE_LIST& blocks) {
    // Both records are reset before parsing, so a failed parse leaves defaults behind and never
    // the previous file's values.
    MainData.Reset();
    BuildingData.Reset();
    root.LoadFromFile(fileName);
    ReadConfiguration(root, blocks);
}
