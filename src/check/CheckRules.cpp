// The rule table of the configuration check.
#include "check/CheckRules.h"

#include "platform/Cp1251.h"

namespace {

constexpr auto E = TFindingSeverity::Error;
constexpr auto W = TFindingSeverity::Warning;
constexpr auto N = TFindingSeverity::Note;

}  // namespace

// A constant table copied into the vector: clang 14 crashes while diagnosing a
// vector initialised straight from a list of these literals.
constexpr TCheckRule kRules[] = {
    // The document's syntax: what a controller refuses.
    {"json-syntax", E, "ошибка синтаксиса JSON"_w, false},
    {"byte-order-mark", E, "метка порядка байтов UTF-8 в начале файла"_w, false},
    {"trailing-content", E, "текст после конца документа"_w, false},
    {"root-kind", E, "документ не является объектом"_w, true},
    // Kinds that make the reading fall back to a default or convert.
    {"member-kind", W, "значение не того вида: будет взято другое"_w, true},
    {"flag-text", N, "флаг задан не логическим значением"_w, true},
    {"not-integer", W, "дробное число там, где читается целое"_w, true},
    // Ranges: the cut to the field's width gives another number.
    {"port-range", E, "порт вне диапазона 1..65535"_w, true},
    {"qos-range", E, "qos вне диапазона 0..2"_w, true},
    {"addr-range", E, "адрес блока вне диапазона 0..255"_w, true},
    {"topic-number-range", E, "\"r\" или \"w\" вне диапазона -1..127"_w, true},
    {"loop-type-range", E, "настройка шлейфа вне диапазона 0..4"_w, true},
    // Members nobody reads.
    {"unknown-member", W, "неизвестный член"_w, true},
    {"duplicate-member", W, "член повторяется"_w, false},
    // Blocks.
    {"block-type", W, "неизвестный тип блока: блок пропускается"_w, true},
    {"duplicate-addr", W, "два блока с одним адресом"_w, false},
    {"sys-duplicate", W, "больше одного блока SYS"_w, false},
    {"params-nested", E, "объект или массив в \"params\": чтение блоков прервётся"_w, true},
    {"alarm-entry", W, "запись тревоги лифта не принимается"_w, false},
    {"alarm-ignored", W, "шестая запись тревоги лифта не учитывается"_w, false},
    // MQTT objects and topics.
    {"object-prefix", N, "неизвестный вид объекта MQTT"_w, false},
    {"object-number", W, "неверный номер объекта MQTT"_w, false},
    {"topic-code", W, "код темы не из трёх заглавных латинских букв"_w, true},
    {"topic-code-unknown", N, "код темы не из списка известных"_w, false},
    {"topic-r-missing", W, "у темы нет \"r\""_w, true},
    {"topic-r-catalogue", W, "\"r\" не из перечня параметров блока"_w, false},
    {"topic-r-code", W, "\"r\" указывает на параметр другого кода"_w, false},
    // The document as a whole.
    {"buildings-several", W, "больше одного здания: читается только первое"_w, true},
    {"no-building", W, "нет здания"_w, false},
    {"no-blocks", W, "нет блоков"_w, false},
    {"empty-host", W, "не задан адрес брокера"_w, true},
    {"http-password-colon", W, "в \"http/password\" нет двоеточия"_w, true},
    // Across the register.
    {"same-will-topic", W, "одна тема завещания у двух контроллеров"_w, false},
    {"same-building-id", W, "один \"id\" здания у двух контроллеров"_w, false},
    {"same-mqtt-id", W, "одни MqttId и MqttIndex у двух записей реестра"_w, false},
};

const std::vector<TCheckRule>& CheckRules() {
    static const std::vector<TCheckRule> rules(std::begin(kRules), std::end(kRules));
    return rules;
}

const TCheckRule* FindCheckRule(std::string_view id) {
    for (const TCheckRule& r : CheckRules())
        if (r.Id == id) return &r;
    return nullptr;
}

std::string_view SeverityName(TFindingSeverity severity) {
    switch (severity) {
        case TFindingSeverity::Error:
            return "error";
        case TFindingSeverity::Warning:
            return "warning";
        case TFindingSeverity::Note:
            return "note";
    }
    return "error";
}
