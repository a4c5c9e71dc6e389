// The simulator's MQTT side: each simulated controller connects to the broker
// its document names (or one given on the command line), sets the document's
// will and publishes every declared (MQTT object, topic code) pair with a
// changing value at a fixed period, under the prefix its document implies;
// again from scratch after each accepted write.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SimMqttOptions {
    bool enabled = false;
    std::string broker;                // "host:port"; empty: the document's mqtt/host and mqtt/port
    int periodMs = 1000;               // one round of every pair
    std::vector<std::string> omit;     // tails ("LFT/1/TMP") never published
    int undeclared = 0;                // extra topics "<prefix>/UND/<n>/VAL" no document declares
};

// Takes the --mqtt options out of args (leaving the others for the simulator's own
// parser); false with an error text when one lacks its value or has a bad one.
bool ExtractSimMqttOptions(std::vector<std::string>& args, SimMqttOptions& options, std::string& error);

extern const char* const kSimMqttUsage;

// The prefix a controller publishes under: the will topic's parent level, else "zoren/<number>".
std::string SimTopicPrefix(const std::string& willTopic, int number);

class SimMqttPublisher final {
public:
    explicit SimMqttPublisher(SimMqttOptions options);
    ~SimMqttPublisher();
    SimMqttPublisher(const SimMqttPublisher&) = delete;
    SimMqttPublisher& operator=(const SimMqttPublisher&) = delete;

    // (Re)starts controller `number` with this document: a new connection, will and pairs.
    // Safe from any thread.
    void SetDocument(int number, const std::string& document);
    void Stop();

private:
    struct Controller;
    void Run();

    SimMqttOptions options_;
    std::mutex mutex_;
    std::map<int, std::string> pending_;  // documents not yet taken by the thread
    std::atomic<bool> stop_ = false;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};
