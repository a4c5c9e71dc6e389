/*
 * Keeps every received message per topic in bounded rings and tracks which declared pairs have
 * been matched by some topic, for a watch window and the publication check. Add is the only entry
 * for data: it creates a topic on first sight, matches it once against the declared pairs, appends
 * to the ring and marks the topic changed. PairState, SeenCount and Undeclared read that state,
 * and TakeChanged drains the change marks for a window that repaints on its own schedule.
 */
#include "watch/TopicModel.h"

#include <ctime>

// pairs_ is declared before matcher_, so it has already received the moved vector when the matcher
// indexes it.
TTopicModel::TTopicModel(std::vector<TDeclaredPair> pairs, std::string willTopic)
    : pairs_(std::move(pairs)), matcher_(pairs_), willTopic_(std::move(willTopic)), pairTopic_(pairs_.size(), -1) {}

int TTopicModel::Find(std::string_view topic) const {
    const auto it = byName_.find(std::string(topic));
    return it == byName_.end() ? -1 : it->second;
}

int TTopicModel::Add(std::string_view topic, std::string_view payload, bool retained, int qos, long long timeMs) {
    // Counts every message, including those dropped by the topic limit.
    ++messages_;
    int position = Find(topic);
    if (position < 0) {
        if (topics_.size() >= TopicLimit) {
            ++dropped_;
            return -1;
        }
        position = int(topics_.size());
        TTopicState state;
        state.Topic = std::string(topic);
        // A topic is matched against the declared pairs only here, at creation; later messages
        // reuse the cached list.
        state.Pairs = matcher_.Match(topic);
        topics_.push_back(std::move(state));
        byName_.emplace(topics_.back().Topic, position);
        changedMark_.push_back(0);
    }
    TTopicState& t = topics_[std::size_t(position)];
    TTopicMessage m;
    m.TimeMs = timeMs;
    m.Payload.assign(payload.substr(0, PayloadLimit));
    m.Retained = retained;
    m.Qos = qos;
    // Fills by appending until HistoryLimit, then overwrites the oldest slot at Head; the 1001st
    // message replaces index 0 and Head becomes 1.
    if (t.Ring.size() < HistoryLimit) {
        t.Ring.push_back(m);
    } else {
        t.Ring[t.Head] = m;
        t.Head = (t.Head + 1) % HistoryLimit;
    }
    t.Last = std::move(m);
    ++t.Count;
    // Each matched pair points at the topic that matched it most recently, so a pair reached by
    // several topics follows the latest.
    for (int pair : t.Pairs) {
        pairTopic_[std::size_t(pair)] = position;
        checklistChanged_ = true;
    }
    if (!changedMark_[std::size_t(position)]) {
        changedMark_[std::size_t(position)] = 1;
        changed_.push_back(position);
    }
    return position;
}

void TTopicModel::StartChecklist(long long nowMs, long long timeoutMs) {
    startMs_ = nowMs;
    timeoutMs_ = timeoutMs;
    checklistChanged_ = true;
}

void TTopicModel::Clear() {
    topics_.clear();
    byName_.clear();
    changed_.clear();
    changedMark_.clear();
    // Pairs and the checklist clock survive; only what was seen is forgotten, and the checklist is
    // flagged so a window redraws it.
    std::fill(pairTopic_.begin(), pairTopic_.end(), -1);
    messages_ = dropped_ = 0;
    checklistChanged_ = true;
}

std::vector<TTopicMessage> TTopicModel::History(int position) const {
    const TTopicState& t = topics_[std::size_t(position)];
    std::vector<TTopicMessage> out;
    out.reserve(t.Ring.size());
    // Before the ring fills Head is 0, so this is plain arrival order.
    for (std::size_t i = 0; i < t.Ring.size(); ++i) out.push_back(t.Ring[(t.Head + i) % t.Ring.size()]);
    return out;
}

TPairState TTopicModel::PairState(int pair, long long nowMs) const {
    if (pairTopic_[std::size_t(pair)] >= 0) return TPairState::Seen;
    // With start 1000 and timeout 60000, an unseen pair is Waiting until 61000 and Missing from
    // then on; a seen pair is Seen regardless of time.
    return nowMs - startMs_ >= timeoutMs_ ? TPairState::Missing : TPairState::Waiting;
}

int TTopicModel::SeenCount() const {
    int seen = 0;
    for (int t : pairTopic_) seen += t >= 0;
    return seen;
}

std::vector<int> TTopicModel::Undeclared() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < topics_.size(); ++i)
        if (topics_[i].Pairs.empty() && topics_[i].Topic != willTopic_) out.push_back(int(i));
    return out;
}

std::vector<int> TTopicModel::TakeChanged(bool& checklistChanged) {
    checklistChanged = checklistChanged_;
    checklistChanged_ = false;
    // Marks are cleared before handing the list over, so the next Add of any of these topics
    // queues it again.
    for (int p : changed_) changedMark_[std::size_t(p)] = 0;
    std::vector<int> out;
    out.swap(changed_);
    return out;
}

std::string HistoryCsv(const std::vector<TTopicMessage>& history) {
    std::string csv = "time,retained,qos,payload\r\n";
    for (const TTopicMessage& m : history) {
        const std::time_t seconds = std::time_t(m.TimeMs / 1000);
        std::tm local{};
        localtime_r(&seconds, &local);
        char stamp[48];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        char ms[8];
        std::snprintf(ms, sizeof ms, ".%03lld", m.TimeMs % 1000);
        csv += stamp;
        csv += ms;
        csv += m.Retained ? ",1," : ",0,";
        csv += std::to_string(m.Qos);
        csv += ',';
        // A payload is quoted when it holds a comma, quote, CR or LF or starts with a space, with
        // each quote doubled: a"b becomes "a""b".
        if (m.Payload.find_first_of(",\"\r\n") != std::string::npos || (!m.Payload.empty() && m.Payload[0] == ' ')) {
            csv += '"';
            for (char c : m.Payload) {
                if (c == '"') csv += '"';
                csv += c;
            }
            csv += '"';
        } else {
            csv += m.Payload;
        }
        csv += "\r\n";
    }
    return csv;
}
