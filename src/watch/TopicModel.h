// Everything a watch has received, per topic, and the checklist of declared
// pairs it is compared with. Bounded: a topic keeps its last HistoryLimit
// messages, a kept payload at most PayloadLimit bytes, at most TopicLimit topics.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "watch/WatchChecklist.h"

struct TTopicMessage {
    long long TimeMs = 0;  // UTC milliseconds when it arrived
    std::string Payload;   // cut to PayloadLimit bytes
    bool Retained = false;
    int Qos = 0;
};

struct TTopicState {
    std::string Topic;
    TTopicMessage Last;
    long long Count = 0;
    std::vector<int> Pairs;  // the declared pairs this topic matches
    // The last messages, oldest first from position Head once the ring is full.
    std::vector<TTopicMessage> Ring;
    std::size_t Head = 0;
};

enum class TPairState { Waiting, Seen, Missing };

class TTopicModel final {
public:
    static constexpr std::size_t HistoryLimit = 1000;
    static constexpr std::size_t PayloadLimit = 4096;
    static constexpr std::size_t TopicLimit = 20000;

    // An empty model over the declared pairs; willTopic is followed apart (may be empty).
    TTopicModel(std::vector<TDeclaredPair> pairs, std::string willTopic);

    // Takes one message; the topic's position, or -1 when a new topic would pass TopicLimit
    // (the message is then only counted in Dropped()).
    int Add(std::string_view topic, std::string_view payload, bool retained, int qos, long long timeMs);
    // Starts (or restarts) the checklist's clock: a pair not seen timeoutMs after nowMs is missing.
    // Pairs seen before stay seen.
    void StartChecklist(long long nowMs, long long timeoutMs);
    // Forgets every topic and message, the checklist's clock kept.
    void Clear();

    int TopicCount() const { return int(topics_.size()); }
    const TTopicState& Topic(int position) const { return topics_[std::size_t(position)]; }
    // The topic's position, or -1.
    int Find(std::string_view topic) const;
    // The topic's kept messages, oldest first.
    std::vector<TTopicMessage> History(int position) const;

    const std::vector<TDeclaredPair>& Pairs() const { return pairs_; }
    TPairState PairState(int pair, long long nowMs) const;
    // The topic that last matched the pair, or -1 when none has.
    int PairTopic(int pair) const { return pairTopic_[std::size_t(pair)]; }
    int SeenCount() const;
    // Topics that match no declared pair, the will topic left out, in arrival order.
    std::vector<int> Undeclared() const;

    const std::string& WillTopic() const { return willTopic_; }
    long long Messages() const { return messages_; }
    long long Dropped() const { return dropped_; }

    // Positions of the topics changed since the last call, each once, and whether
    // the checklist changed; for a window that repaints at its own pace.
    std::vector<int> TakeChanged(bool& checklistChanged);

private:
    std::vector<TDeclaredPair> pairs_;
    TTopicMatcher matcher_;
    std::string willTopic_;
    std::vector<TTopicState> topics_;
    std::unordered_map<std::string, int> byName_;
    std::vector<int> pairTopic_;
    long long startMs_ = 0, timeoutMs_ = 0;
    long long messages_ = 0, dropped_ = 0;
    std::vector<int> changed_;
    std::vector<char> changedMark_;
    bool checklistChanged_ = false;
};

// The history as CSV (time in local ISO form with milliseconds, retained, QoS,
// payload), one row a message, fields quoted where they must be, CR LF breaks.
std::string HistoryCsv(const std::vector<TTopicMessage>& history);
