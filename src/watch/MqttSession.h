// One connection to an MQTT broker over libmosquitto, loaded on first use.
// No thread of its own: the owner waits on Socket() (and for writing while
// WantWrite()), calls HandleReadable / HandleWritable when it is ready and Tick
// at least as often as Tick asks; every event is delivered inside those calls,
// on the owner's thread. Reconnects with a growing pause after a lost connection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "watch/WatchSettings.h"

// Valid only during the Message event: the texts point into the library's buffer.
struct TMqttMessage {
    std::string_view Topic;
    std::string_view Payload;
    bool Retained = false;
    int Qos = 0;
};

enum class TMqttState {
    Idle,        // not started, or stopped
    Connecting,  // a connection attempt is under way
    Connected,   // subscribed and receiving
    Pausing,     // lost or failed; the next attempt comes after a pause
    Failed,      // given up: the library is missing, or the broker refused the credentials
};

struct TMqttOptions {
    std::vector<std::string> Subscriptions;  // filters subscribed at QoS 2 on every connection
    // Sent by the broker when this client goes away without saying so; none when the topic is empty.
    std::string WillTopic, WillPayload;
    int WillQos = 0;
    bool WillRetain = false;
    // Whether a failure before the first connection is retried (a window) or final (a one-shot command).
    bool RetryFirstConnect = true;
    int KeepAliveS = 30;
};

struct TMqttEvents {
    std::function<void(const TMqttMessage&)> Message;
    // Every change of state, with a Russian (1251) text for the engineer.
    std::function<void(TMqttState, const std::string&)> State;
};

class TMqttSession final {
public:
    TMqttSession(TBrokerAddress broker, TMqttOptions options, TMqttEvents events);
    ~TMqttSession();
    TMqttSession(const TMqttSession&) = delete;
    TMqttSession& operator=(const TMqttSession&) = delete;

    // Loads the library and starts connecting; false with the Russian text (state Failed)
    // when the library cannot be loaded or the connection cannot even be set up.
    bool Start(std::string& error);
    // Disconnects and releases the connection (state Idle); no event comes after it.
    void Stop();

    // The socket to wait on, or -1 while there is none.
    int Socket() const;
    // Changes whenever the socket is replaced, so a waiter can re-arm even when a new socket reuses the number.
    unsigned Generation() const { return generation_; }
    bool WantWrite() const;
    // Reads what is there, delivering messages, for at most budgetMs.
    void HandleReadable(int budgetMs = 20);
    void HandleWritable();
    // Keep-alive and reconnects; the milliseconds until it wants to be called again.
    int Tick();

    // Queues a message; false with a Russian text when not connected or refused.
    bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain, std::string& error);

    TMqttState State() const { return state_; }
    const std::string& StateText() const { return stateText_; }
    const TBrokerAddress& Broker() const { return broker_; }
    // Messages delivered since Start.
    long long Received() const { return received_; }

private:
    struct Callbacks;
    friend struct Callbacks;

    void SetState(TMqttState state, std::string text);
    void Subscribed();
    void Attempt();
    void Lost(int rc, int savedErrno);
    std::string FaultText(int rc, int savedErrno) const;

    TBrokerAddress broker_;
    TMqttOptions options_;
    TMqttEvents events_;
    void* mosq_ = nullptr;
    TMqttState state_ = TMqttState::Idle;
    std::string stateText_;
    bool everConnected_ = false;
    int pauseS_ = 0;
    long long nextAttemptMs_ = 0;
    unsigned generation_ = 0;
    long long received_ = 0;
    int connackRc_ = 0;
    int unacknowledged_ = 0;  // subscriptions the broker has not yet confirmed
};

// The text for a library that cannot be loaded; empty when it loads.
std::string MqttLibraryFault();
// UTC milliseconds now.
long long MqttNowMs();
