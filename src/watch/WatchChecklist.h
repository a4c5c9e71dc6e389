// What a controller's document says it publishes: every (block, MQTT object,
// topic code) triple, and the rule that ties an arriving topic to them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DEVICE_LIST;

struct TDeclaredPair {
    int Block = 0;          // position of the block in the document's list
    std::string BlockName;  // the block's display name, 1251
    std::string Object;     // the MQTT object's name, "LFT/2"
    std::string Code;       // the topic code, "MOD"
    int R = -1;             // the block parameter the topic carries
    std::string Meaning;    // the catalogue line of R, 1251; empty when the catalogue has none

    // "LFT/2/MOD": the levels a matching topic ends with.
    std::string Tail() const { return Object + "/" + Code; }
};

// Every topic entry of every MQTT object of every block, in document order,
// with the meaning of its "r" from the block's catalogue.
std::vector<TDeclaredPair> DeclaredPairs(const DEVICE_LIST& blocks);

// The subscription a watch starts with: the will topic's parent level + "/#"
// when the will topic has two or more levels, else "#".
std::string DefaultSubscription(std::string_view willTopic);

// Whether a topic falls under an MQTT subscription filter ('+' one level, '#' the rest).
bool TopicMatchesFilter(std::string_view filter, std::string_view topic);

// Ties topics to declared pairs: a topic matches a pair when its last levels
// are the object's name (which may hold '/') and the code, whatever precedes.
class TTopicMatcher final {
public:
    explicit TTopicMatcher(const std::vector<TDeclaredPair>& pairs);
    // Positions of the pairs the topic matches, ascending; empty for an undeclared topic.
    std::vector<int> Match(std::string_view topic) const;

private:
    std::unordered_map<std::string, std::vector<int>> byTail_;
};
