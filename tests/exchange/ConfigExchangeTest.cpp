// The pure half of the configuration transfer: addresses, file names and the
// reading of the controller's verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"
#include "support/TempDir.h"

namespace {

// The address goes between the scheme and the path unchanged, so a port stays with the host, a
// name is not resolved, and an empty address still yields a URL with an empty host rather than a
// refusal.
TEST(ConfigExchange, UrlTakesTheAddressVerbatim) {
    struct Case {
        std::string ip, url;
    } cases[] = {
        {"192.168.1.10", "http://192.168.1.10/configuration"},
        {"127.0.0.1:8765", "http://127.0.0.1:8765/configuration"},
        {"zoren.local", "http://zoren.local/configuration"},
        {"", "http:///configuration"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConfigurationUrl(c.ip), c.url) << "ip: " << c.ip;
}

TEST(ConfigExchange, FileIsMqttJsonInTheFolder) {
    // The folder's Cyrillic bytes come back untouched: the expected file name is exactly the
    // folder followed by /mqtt.json, with nothing re-encoded.
    const std::string folder = "/data/ZorEN_MQTT/Objects/" + std::string("Школа №5"_w);
    EXPECT_EQ(ConfigurationFile(folder), folder + "/mqtt.json");
}

TEST(ConfigExchange, OnlyTheExactAcceptanceTextCountsAsSuccess) {
    const std::string success(std::string("Успешно записано в ЗОРЕН ..."_w));
    struct Case {
        std::string reply;
        bool accepted;
    } cases[] = {
        {"configuration is correct\r\n", true},
        {"configuration is correct", false},
        {"configuration is correct\n", false},
        {"configuration is correct\r\n\r\n", false},
        {" configuration is correct\r\n", false},
        {"Configuration is correct\r\n", false},
        {"CONFIGURATION IS CORRECT\r\n", false},
        {"configuration error: unknown value at pos 3\r\n", false},
        {"", false},
    };
    // Acceptance needs the reply byte for byte, its CR LF included, so a missing or doubled line
    // end, a bare LF, a leading space or any change of case fails; an accepted reply is shown as
    // the success text, any other exactly as it came.
    for (const Case& c : cases) {
        EXPECT_EQ(IsConfigurationAccepted(c.reply), c.accepted) << "reply: " << c.reply;
        EXPECT_EQ(WriteVerdictText(c.reply), c.accepted ? success : c.reply) << "reply: " << c.reply;
    }
    // 26 is the 24 characters of the acceptance words plus CR and LF.
    EXPECT_EQ(kConfigurationAccepted.size(), 26u);
}

// A reply in UTF-8 (the usual encoding of a web server) was shown as 1251 and
// came out garbled; the rule is the editor's: UTF-8 when valid, else 1251.
TEST(ConfigExchange, VerdictIsDecodedFromUtf8WhenValid) {
    // Replies over 4096 characters are cut to 4096 and given " ...": 5000 two-byte "ж" in UTF-8
    // decode to 5000 characters and keep 4096, while 5000 bytes of 1251 keep 4096 bytes, so both
    // cases end equal.
    const std::string cyrillic1251(4096, '\xE6');  // "ж" in 1251
    std::string cyrillicUtf8;
    for (int i = 0; i < 5000; ++i) cyrillicUtf8 += "ж";
    struct Case {
        const char* what;
        std::string reply, shown;
    } cases[] = {
        {"UTF-8", "ошибка: нет поля \"port\"\r\n", Utf8ToCp1251("ошибка: нет поля \"port\"\r\n")},
        {"1251 stays", std::string("ошибка"_w), std::string("ошибка"_w)},
        {"long UTF-8 cut by characters", cyrillicUtf8, cyrillic1251 + " ..."},
        {"long 1251 cut by bytes", std::string(5000, '\xE6'), cyrillic1251 + " ..."},
        {"characters 1251 lacks", "温度 ok", "?? ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteVerdictText(c.reply), c.shown) << c.what;
}

// A record without Path (a hand-edited register) read into and wrote from the
// file system's root.
TEST(ConfigExchange, AControllerWithoutAFolderGetsAnErrorAndNoFile) {
    ZOREN_OBJECT controller;
    controller.Name = std::string("Дом"_w);
    std::string error;
    // Whether /mqtt.json existed beforehand is recorded, so the later check only asks that the
    // call left it as it was, not that it is absent.
    const bool rootHadFile = std::filesystem::exists("/mqtt.json");
    EXPECT_FALSE(StoreReceivedConfiguration(controller, "{}", error));
    EXPECT_EQ(error, std::string("Не задан каталог контроллера \"Дом\".\n"
                                 "Откройте его командой \"Изменить ...\" и нажмите OK."_w));
    EXPECT_EQ(std::filesystem::exists("/mqtt.json"), rootHadFile);

    // A relative Path is refused too; rfind at position 0 tests only that the error begins with
    // this line, leaving the rest of the message open.
    controller.Path = std::string("Objects/Дом"_w);
    EXPECT_FALSE(CheckConfigurationFolder(controller, error));
    EXPECT_EQ(
        error.rfind(std::string("Каталог контроллера \"Дом\" задан не полным путём: Objects/Дом\n"_w), 0), 0u)
        << Cp1251ToUtf8(error);
    controller.Path = "/data/Objects/Дом";
    EXPECT_TRUE(CheckConfigurationFolder(controller, error));
}

}  // namespace

namespace {

// A hand-edited register's Path of /tmp/... made read and write use that folder.
TEST(ConfigExchange, AFolderOutsideTheDataFoldersObjectsIsTreatedAsMissing) {
    // Only a folder exactly one level below the data folder's Objects counts, a trailing slash
    // allowed; the Objects folder itself, "..", deeper folders, a sibling whose name merely starts
    // with Objects, a relative path and empty text are outside.
    const std::string data = "/home/u/.local/share/ZorEN_MQTT/";
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {data + "Objects/" + std::string("Дом 1"_w), true},
        {data + "Objects/" + std::string("Дом 1"_w) + "/", true},
        {"/tmp/elsewhere", false},
        {data + "Objects", false},
        {data + "Objects/", false},
        {data + "Objects/..", false},
        {data + "Objects/../../x", false},
        {data + "Objects/a/b", false},
        {data + "ObjectsX/a", false},
        {data + "x", false},
        {"Objects/a", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsControllerFolderInside(c.path, data), c.inside) << c.path;

    TempDir home;
    const std::string outside = home.Path() + "/outside";
    // DataFolder is global state; it points into the temporary home only for this call and is
    // cleared right after it, before any check, so no later test sees it.
    DataFolder = fs1251::ModelPath(home.Path()) + "/ZorEN_MQTT/";
    ZOREN_OBJECT controller;
    controller.Name = std::string("Дом"_w);
    controller.Path = fs1251::ModelPath(outside);
    std::string error;
    EXPECT_FALSE(StoreReceivedConfiguration(controller, "{}", error));
    DataFolder.clear();
    EXPECT_EQ(Cp1251ToUtf8(error), "Каталог контроллера \"Дом\" лежит вне папки данных: " + outside +
                                       "\nОткройте его командой \"Изменить ...\" и нажмите OK.");
    // The refusal also leaves the outside folder uncreated.
    EXPECT_FALSE(std::filesystem::exists(outside));
}

}  // namespace
