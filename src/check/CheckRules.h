// The table of the configuration check's rules: each rule's stable id, its
// severity and a short Russian title. Every finding takes its severity from here.
#pragma once

#include <string_view>
#include <vector>

#include "check/ConfigChecker.h"

struct TCheckRule {
    std::string_view Id;        // "port-range"
    TFindingSeverity Severity;  // what every finding of the rule is
    std::string_view Title;     // Russian (1251), what the rule looks for
    bool SchemaExpressible;     // the schema of mqtt.json finds it too
};

// Every rule, in the order the README lists them.
const std::vector<TCheckRule>& CheckRules();
// The rule of an id; null for an unknown id.
const TCheckRule* FindCheckRule(std::string_view id);

// "error", "warning", "note".
std::string_view SeverityName(TFindingSeverity severity);
