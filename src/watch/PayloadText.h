// How a message's payload is shown: as text, JSON laid out, numbers recognised.
#pragma once

#include <string>
#include <string_view>

// The payload as UTF-8 text: taken as UTF-8 when it is valid UTF-8, else as
// 1251; a payload that parses as JSON is laid out with two-blank indents.
std::string PayloadDisplayText(std::string_view payload);
// The JSON text laid out with two-blank indents; false (out untouched) when it does not parse.
bool PrettyJson(std::string_view text, std::string& out);
// The payload's value when, blanks aside, it is one decimal number ("23.5", "-1", "1e3");
// false for anything else, "nan" and "inf" included.
bool PayloadNumber(std::string_view payload, double& value);
