// Which controllers a group write sends, and why the others are skipped.
#include <gtest/gtest.h>

#include <filesystem>

#include "bulk/BulkWrite.h"
#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "support/TempDir.h"

namespace {

// There are five records: a valid document, no file, a cut-off document, one whose history already
// holds an accepted write of the same text, and a copy of the first with no folder.
TEST(BulkWritePlan, SkipsWhatCannotOrNeedNotBeSentAndSaysWhy) {
    TempDir home;
    auto controller = [&](const char* name, const char* document) {
        ZOREN_OBJECT c;
        c.Name = name;
        c.Ip = "127.0.0.1:1";
        c.Path = home.Path() + "/" + name;
        if (document) {
            std::filesystem::create_directories(c.Path);
            TempDir::WriteFile(ConfigurationFile(c.Path), document);
        }
        return c;
    };
    std::vector<ZOREN_OBJECT> reg = {controller("ok", "{\"a\": 1}"), controller("nofile", nullptr),
                                     controller("broken", "{\"a\": "), controller("same", "{\"b\": 2}")};
    reg.push_back(reg[0]);
    reg.back().Path.clear();  // a record never confirmed in the editor
    std::string error;
    // This entry makes "same" count as unchanged since its last accepted write, so only-changed
    // skips it.
    ASSERT_TRUE(TConfigHistory(reg[3].Path)
                    .Add(THistorySource::Write, "{\"b\": 2}", kConfigurationAccepted, true, error));

    struct Case {
        bool onlyChanged, force;
        std::vector<bool> skipped;
    };
    // Plain runs skip the missing, broken and folderless records. Only-changed also skips "same".
    // Adding force sends the broken document again, while the other skips stay.
    for (const Case& c : {Case{false, false, {false, true, true, false, true}},
                          Case{true, false, {false, true, true, true, true}},
                          Case{true, true, {false, true, false, true, true}}}) {
        const std::vector<TBulkWriteItem> items = PrepareBulkWrite(reg, c.onlyChanged, c.force);
        // There is one item per record, in register order, the skipped ones included.
        ASSERT_EQ(items.size(), reg.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].Skip, c.skipped[i])
                << i << " onlyChanged " << c.onlyChanged << " force " << c.force;
        EXPECT_EQ(items[0].Document, "{\"a\": 1}");
        EXPECT_TRUE(Cp1251ToUtf8(items[1].SkipText).starts_with("Нет файла: ")) << items[1].SkipText;
        // HasErrors and the line-numbered text are checked only without force, because force sends
        // the broken document.
        if (!c.force) {
            EXPECT_TRUE(items[2].HasErrors);
            EXPECT_TRUE(Cp1251ToUtf8(items[2].SkipText).starts_with("ошибки в документе: строка 1"))
                << items[2].SkipText;
        }
        if (c.onlyChanged) EXPECT_EQ(items[3].SkipText, "не менялась с последней записи"_w);
        // The folderless record is skipped whatever the flags.
        EXPECT_TRUE(Cp1251ToUtf8(items[4].SkipText).starts_with("Не задан каталог контроллера"))
            << items[4].SkipText;
    }
}

}  // namespace
