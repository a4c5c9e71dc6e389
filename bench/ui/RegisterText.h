// A register as the program writes it: 1251 bytes, CR LF, credentials in Base64.
#pragma once

#include <string>

#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"

// Writes one section per controller, with sections numbered from 0 and names from 1. dataFolder is
// joined directly, so it must end in a separator.
inline std::string RegisterText(const std::string& dataFolder, int count) {
    static const char* const streets[] = {"ул. Садовая",  "пр. Мира",       "ул. Ленина",
                                          "Заречная ул.", "ул. Строителей", "Набережная ул."};
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The name is encoded before FolderName sees it, so Path is built from the encoded bytes.
        const std::string name = Utf8ToCp1251("Дом " + std::to_string(i + 1) + ", " + streets[i % 6]);
        out += "[OBJECT" + std::to_string(i) + "]\r\n";
        out += "Name=" + name + "\r\n";
        out += "Ip=10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + ":80\r\n";
        out += "Path=" + dataFolder + "Objects/" + FolderName(name) + "\r\n";
        out += "Comment=" + Utf8ToCp1251("Подъезд " + std::to_string(i % 8 + 1) + ", щит ВРУ") + "\r\n";
        out += "MqttId=" + std::to_string(1000 + i) + "\r\n";
        out += "MqttIndex=" + std::to_string(i % 4) + "\r\n";
        out += "Login=" + Base64Encode("admin") + "\r\n";
        out += "Password=" + Base64Encode("pass" + std::to_string(i)) + "\r\n";
    }
    return out;
}
