/*
 * Builds the checklist of declared pairs from a controller's blocks and matches received topics
 * against it and against MQTT subscription filters. DeclaredPairs fixes the order, and so the
 * indices, that TTopicMatcher and TTopicModel use; the matcher indexes pairs by their tail so a
 * topic under any prefix finds them.
 */
#include "watch/WatchChecklist.h"

#include <algorithm>

#include "config/DEVICE.h"
#include "config/DEVICE_LIST.h"

std::vector<TDeclaredPair> DeclaredPairs(const DEVICE_LIST& blocks) {
    std::vector<TDeclaredPair> pairs;
    for (int b = 0; b < blocks.Count(); ++b) {
        const DEVICE* block = blocks.Get(b);
        TParamList catalogue;
        block->FillParamList(catalogue);
        const std::string blockName = block->DisplayName();
        for (int o = 0; o < block->topics.Count(); ++o) {
            const MQT_OBJ* object = block->topics.Get(o);
            for (int t = 0; t < object->topics.Count(); ++t) {
                const TOPIC* topic = object->topics.Get(t);
                TDeclaredPair p;
                p.Block = b;
                p.BlockName = blockName;
                p.Object = object->name;
                p.Code = topic->name;
                p.R = topic->r;
                // When several catalogue lines carry the pair's tag the last one gives the
                // meaning.
                for (const TParamLine& line : catalogue)
                    if (line.Tag == p.R) p.Meaning = line.Text;
                pairs.push_back(std::move(p));
            }
        }
    }
    return pairs;
}

std::string DefaultSubscription(std::string_view willTopic) {
    const std::size_t slash = willTopic.rfind('/');
    // "plant/ctl/status" gives "plant/ctl/#"; a will topic with no slash, or only a leading one
    // such as "/x", subscribes to everything.
    if (slash == std::string_view::npos || slash == 0) return "#";
    return std::string(willTopic.substr(0, slash)) + "/#";
}

bool TopicMatchesFilter(std::string_view filter, std::string_view topic) {
    // Topics starting with '$' are the broker's own and never match a leading wildcard.
    if (!topic.empty() && topic[0] == '$' && !filter.empty() && (filter[0] == '#' || filter[0] == '+'))
        return false;
    // Compares level by level: "a/+/c" matches "a/b/c" and "a//c", "#" ends the comparison as a
    // match, and differing level counts fail unless the filter's only extra level is "#".
    while (true) {
        const std::size_t fs = filter.find('/');
        const std::string_view level = filter.substr(0, fs);
        if (level == "#") return true;
        const std::size_t ts = topic.find('/');
        const std::string_view tlevel = topic.substr(0, ts);
        if (level != "+" && level != tlevel) return false;
        if (fs == std::string_view::npos || ts == std::string_view::npos) {
            if (fs == std::string_view::npos && ts == std::string_view::npos) return true;
            // "a/#" also matches "a" itself.
            return ts == std::string_view::npos && filter.substr(fs + 1) == "#";
        }
        filter.remove_prefix(fs + 1);
        topic.remove_prefix(ts + 1);
    }
}

TTopicMatcher::TTopicMatcher(const std::vector<TDeclaredPair>& pairs) {
    // Pairs with equal tails share one entry, so a matching topic reports all of them.
    for (std::size_t i = 0; i < pairs.size(); ++i) byTail_[pairs[i].Tail()].push_back(int(i));
}

std::vector<int> TTopicMatcher::Match(std::string_view topic) const {
    std::vector<int> found;
    if (byTail_.empty()) return found;
    std::string tail;
    // Tries every suffix beginning at a level boundary: "site/ctl/LFT/2/MOD" looks up itself,
    // "ctl/LFT/2/MOD", "LFT/2/MOD", "2/MOD" and "MOD".
    for (std::size_t p = 0; p < topic.size(); ++p) {
        if (p != 0 && topic[p - 1] != '/') continue;
        tail.assign(topic.substr(p));
        const auto it = byTail_.find(tail);
        if (it != byTail_.end()) found.insert(found.end(), it->second.begin(), it->second.end());
    }
    // The result is returned sorted by pair index with repeats removed.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
