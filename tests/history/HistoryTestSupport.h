// A test fixture layer for the history: one controller whose folder has a
// Cyrillic name, its mqtt.json and a summary of its versions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"

template <class Base>
class WithController : public Base {
protected:
    // The controller's working folder is made a folder of the given one (native path).
    void PlaceController(const std::string& nativeFolder) {
        controller_.Name = std::string("Школа №5"_w);
        controller_.Path = fs1251::ModelPath(nativeFolder) + "/" + controller_.Name;
    }

    std::string File() const { return ConfigurationFile(controller_.Path); }
    std::string FileBytes() const {
        std::string bytes, error;
        fs1251::ReadWholeFile(File(), bytes, error);
        return bytes;
    }
    void PutFile(const std::string& bytes) {
        fs1251::CreateDirs(controller_.Path);
        std::string error;
        ASSERT_TRUE(fs1251::WriteFileAtomic(File(), bytes, error)) << error;
    }
    std::vector<THistoryVersion> Versions() const { return TConfigHistory(controller_.Path).Versions(); }
    std::string Document(const THistoryVersion& v) const {
        std::string bytes, error;
        EXPECT_TRUE(TConfigHistory(controller_.Path).ReadDocument(v, bytes, error)) << error;
        return bytes;
    }
    // "source:document" of each version, newest first.
    std::vector<std::string> Summary() const {
        std::vector<std::string> out;
        for (const auto& v : Versions()) out.push_back(S(v.Source, Document(v)));
        return out;
    }
    static std::string S(THistorySource s, const std::string& doc) {
        return std::to_string(int(s)) + ":" + doc;
    }

    ZOREN_OBJECT controller_;
};
