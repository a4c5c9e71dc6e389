// Did the controller publish what its document declares? The check behind the
// window's "Проверить публикацию", zoren-cli verify and the whole-register write.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/PublicationRecord.h"
#include "watch/TopicModel.h"
#include "watch/WatchSettings.h"

class TFastIniFile;
struct ZOREN_OBJECT;

// What one controller's check listens for and where.
struct TWatchTarget {
    TBrokerAddress Broker;
    std::string Subscription;
    std::string WillTopic, WillMessage;
    std::vector<TDeclaredPair> Pairs;
    int TimeoutS = 60;
};

// Reads the controller's mqtt.json and its watch settings into a target; typedBroker
// ("host:port") and prefix (topics under it only), when given, take the place of the
// settings'. False with a Russian (1251) error text when the folder, the file, the
// document or the broker address cannot be used.
bool LoadWatchTarget(const ZOREN_OBJECT& controller, const TWatchSettings& settings, std::string_view typedBroker,
                     std::string_view prefix, TWatchTarget& target, std::string& error);

// Connects, subscribes and fills the model until every declared pair has been seen,
// the target's time-out has passed, or stop() says so. False with the broker's fault
// in Russian when the broker could not be used; the model keeps what came before.
bool RunVerification(const TWatchTarget& target, TTopicModel& model, std::string& error,
                     const std::function<bool()>& stop = {});

// The model's checklist as a record: the pairs not seen as their tails ("LFT/2/MOD").
TPublicationRecord PublicationRecordOf(const TTopicModel& model, const TWatchTarget& target,
                                       std::string_view versionName);

// One controller's whole check: its target from the settings file (null: defaults),
// the verification, and the record kept in its history beside versionName (empty: on
// its own). False with the fault's text when the check could not run; the record then
// carries the fault, counts no pair as seen, and is kept all the same.
bool VerifyControllerPublication(const ZOREN_OBJECT& controller, const TFastIniFile* settings,
                                 std::string_view versionName, TPublicationRecord& record, std::string& error);

// "все N топиков пришли" or "не пришли K из N: a, b, ..." (1251) for a record.
std::string PublicationSummary(const TPublicationRecord& record);
