/*
 * Checks every object in the imported controllers array and gathers each Name or Comment holding
 * characters Windows-1251 lacks into one error, so that an import is refused as a whole before any
 * record is taken.
 */
#include "registry/RegisterTexts1251.h"

#include "json/TJSONValue.h"
#include "platform/Cp1251.h"

bool RegisterTextsFit1251(const TJSONValue& controllers, std::string& error) {
    std::string refused;
    for (int i = 0; i < controllers.Count(); ++i) {
        const TJSONValue& node = *controllers.GetByIndex(i);
        if (node.ValueType != TJSONValueType::jtObject) continue;
        for (const auto& [key, what] :
             {std::pair{"Name", "название"_w}, std::pair{"Comment", "примечание"_w}}) {
            const std::string text = node.DefValue(key, std::string_view());
            // A text that fits adds nothing; elements that are not objects were passed over above,
            // as the import skips them.
            if (CharsOutside1251(text, 1).empty()) continue;
            refused += std::string("\nзапись "_w) + std::to_string(i + 1) + ", " + std::string(what) + " \"" +
                       Utf8ToCp1251(text) + "\"";
        }
    }
    if (refused.empty()) return true;
    error =
        std::string(
            "Импорт не выполнен: в кодировке Windows-1251 нет символов этих текстов (показаны как \"?\"):"_w) +
        refused;
    return false;
}
