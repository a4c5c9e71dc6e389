// Controllers in a real temporary folder of the test's own, each with an
// optional mqtt.json, for the report's tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "support/TempDir.h"

// Lines given as 1251 literals.
inline std::vector<std::string> Lines(std::initializer_list<std::string_view> lines) {
    return {lines.begin(), lines.end()};
}

inline std::string ReportFixture(const std::string& name) {
    return TempDir::ReadFile(std::string(ZOREN_TEST_DATA) + "/report/" + name);
}

class TReportControllers {
public:
    // A controller with the given register fields and its folder; document, when
    // not empty, becomes its mqtt.json.
    ZOREN_OBJECT& Add(std::string_view name1251, const std::string& folder, const std::string& document) {
        auto c = std::make_unique<ZOREN_OBJECT>();
        c->Name = std::string(name1251);
        c->Ip = "10.7.0." + std::to_string(items_.size() + 1);
        c->Login = "regLogin55";
        c->Password = "RegSecret66";
        c->MqttId = 700 + static_cast<int>(items_.size());
        c->MqttIndex = static_cast<int>(items_.size()) + 1;
        if (!folder.empty()) {
            c->Path = dir_ / folder;
            fs1251::CreateDirs(c->Path);
            if (!document.empty()) TempDir::WriteFile(c->Path + "/mqtt.json", document);
        }
        items_.push_back(std::move(c));
        return *items_.back();
    }
    std::vector<const ZOREN_OBJECT*> All() const {
        std::vector<const ZOREN_OBJECT*> all;
        for (const auto& c : items_) all.push_back(c.get());
        return all;
    }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    std::vector<std::unique_ptr<ZOREN_OBJECT>> items_;
};

// Every credential the fixtures hold: none may reach a report.
inline const std::vector<std::string> kReportSecrets = {"regLogin55", "RegSecret66", "BrokerSecret77",
                                                        "httpAdmin", "HttpSecret88"};
