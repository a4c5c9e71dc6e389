/*
 * Runs one controller's publication check: reads its mqtt.json into a target, listens on the
 * broker until the declared pairs are seen or time runs out, and turns the model into a history
 * record. LoadWatchTarget feeds RunVerification, whose TTopicModel feeds PublicationRecordOf;
 * VerifyControllerPublication chains the three and stores the record, and PublicationSummary
 * renders a record as one line.
 */
#include "watch/PublicationCheck.h"

#include <exception>

#include "config/ConfigurationDocument.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"
#include "watch/MqttLoop.h"
#include "watch/MqttSession.h"

bool LoadWatchTarget(const ZOREN_OBJECT& controller, const TWatchSettings& settings, std::string_view typedBroker,
                     std::string_view prefix, TWatchTarget& target, std::string& error) {
    if (controller.Path.empty()) {
        error = std::string("Не задана папка контроллера: "_w) + controller.Name;
        return false;
    }
    const std::string file = controller.Path + "/mqtt.json";
    if (!fs1251::FileExists(file)) {
        error = std::string("Нет файла: "_w) + file;
        return false;
    }
    TJSONValue root;
    MAIN_DATA main;
    BUILDING_DATA building;
    DEVICE_LIST blocks;
    main.Reset();
    building.Reset();
    // Any exception from loading or reading the document becomes the error text prefixed with the
    // file name.
    try {
        root.LoadFromFile(file);
        ReadConfiguration(root, main, building, blocks);
    } catch (const std::exception& e) {
        error = file + ": " + e.what();
        return false;
    }
    // The target is reset before filling, so nothing from an earlier use survives a partial
    // failure below.
    target = TWatchTarget{};
    if (!ResolveBroker(main, settings, typedBroker, target.Broker, error)) return false;
    target.WillTopic = main.willTopic;
    target.WillMessage = main.willMessage;
    target.Pairs = DeclaredPairs(blocks);
    target.TimeoutS = settings.TimeoutS;
    std::string p(prefix);
    while (!p.empty() && p.back() == '/') p.pop_back();
    // A prefix wins over the settings' subscription, which wins over one derived from the will
    // topic; trailing slashes are stripped first, so "plant/line1//" becomes "plant/line1/#".
    target.Subscription = !p.empty()                      ? p + "/#"
                          : !settings.Subscription.empty() ? settings.Subscription
                                                           : DefaultSubscription(main.willTopic);
    return true;
}

bool RunVerification(const TWatchTarget& target, TTopicModel& model, std::string& error,
                     const std::function<bool()>& stop) {
    TMqttOptions options;
    options.Subscriptions = {target.Subscription};
    // Without retry a failed first connection ends the check instead of pausing and trying again
    // until the deadline.
    options.RetryFirstConnect = false;
    TMqttEvents events;
    events.Message = [&](const TMqttMessage& m) { model.Add(m.Topic, m.Payload, m.Retained, m.Qos, MqttNowMs()); };
    TMqttSession session(target.Broker, options, events);
    const long long start = MqttNowMs();
    // The checklist clock starts at the same instant the deadline is computed from, so pairs turn
    // Missing exactly when the loop gives up.
    model.StartChecklist(start, target.TimeoutS * 1000LL);
    if (!session.Start(error)) return false;
    const long long deadline = start + target.TimeoutS * 1000LL;
    const int declared = int(target.Pairs.size());
    const bool served = RunMqttLoop(session, [&] {
        if (stop && stop()) return true;
        // With no declared pairs SeenCount() equals declared at once, so the loop ends as soon as
        // the session is connected.
        if (session.State() == TMqttState::Connected && model.SeenCount() == declared) return true;
        return MqttNowMs() >= deadline;
    });
    if (!served) {
        error = session.StateText();
        return false;
    }
    // A broker that went away and never came back is a fault, not a list of missing topics.
    if (session.State() != TMqttState::Connected && model.SeenCount() < declared) {
        error = session.StateText();
        return false;
    }
    return true;
}

TPublicationRecord PublicationRecordOf(const TTopicModel& model, const TWatchTarget& target,
                                       std::string_view versionName) {
    TPublicationRecord r;
    r.TimeMs = MqttNowMs();
    r.VersionName = std::string(versionName);
    r.Broker = target.Broker.Text();
    r.Declared = int(model.Pairs().size());
    for (int i = 0; i < r.Declared; ++i) {
        if (model.PairTopic(i) >= 0) ++r.Seen;
        else r.Missing.push_back(model.Pairs()[std::size_t(i)].Tail());
    }
    return r;
}

bool VerifyControllerPublication(const ZOREN_OBJECT& controller, const TFastIniFile* settings,
                                 std::string_view versionName, TPublicationRecord& record, std::string& error) {
    const TWatchSettings ws = settings ? ReadWatchSettings(*settings, controller.Name) : TWatchSettings{};
    TWatchTarget target;
    if (!LoadWatchTarget(controller, ws, "", "", target, error)) return false;
    TTopicModel model(target.Pairs, target.WillTopic);
    // The model is filled even when the run fails, but the failure branch below overwrites its
    // counts.
    const bool ran = RunVerification(target, model, error);
    record = PublicationRecordOf(model, target, versionName);
    if (!ran) {
        record.Fault = error;
        record.Seen = 0;
        record.Missing.clear();
        for (const TDeclaredPair& p : target.Pairs) record.Missing.push_back(p.Tail());
    }
    std::string storeError;
    // A failure to store the record is ignored; the return value reflects only the verification.
    StorePublicationRecord(controller.Path, record, storeError);
    return ran;
}

// Converted at run time: clang 14 crashes on this function with the compile-time literals.
std::string PublicationSummary(const TPublicationRecord& record) {
    // A fault takes the place of any counts. Otherwise, with Declared 10 and Missing
    // {"LFT/2/MOD","A/B"}, the text ends with "2 ... 10: LFT/2/MOD, A/B".
    if (!record.Fault.empty()) return record.Fault;
    if (record.Missing.empty())
        return Utf8ToCp1251("все ") + std::to_string(record.Declared) + Utf8ToCp1251(" топиков пришли");
    std::string text = Utf8ToCp1251("не пришли ") + std::to_string(record.Missing.size()) + Utf8ToCp1251(" из ") +
                       std::to_string(record.Declared) + ": ";
    for (std::size_t i = 0; i < record.Missing.size(); ++i) text += (i ? ", " : "") + record.Missing[i];
    return text;
}
