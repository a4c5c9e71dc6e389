/*
 * Parses the --mqtt command-line options and runs one background thread that keeps an MQTT session
 * for each simulated controller. SetDocument hands a document to that thread through pending_
 * under mutex_, then writes a byte to the wake pipe. At the top of each pass, Run takes every
 * pending document and rebuilds that controller from scratch: its pairs, prefix, QoS, retain flag,
 * will and a new session. It then ticks every session, publishes a round for each connected
 * controller whose period has run out, and polls the pipe and the sockets for the shortest wait
 * any of them needs. Stop sets stop_, wakes the thread and joins it.
 */
#include "SimMqtt.h"

#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "config/ConfigurationDocument.h"
#include "json/TJSONStream.h"
#include "platform/Cp1251.h"
#include "watch/MqttSession.h"
#include "watch/WatchChecklist.h"

const char* const kSimMqttUsage =
    "MQTT (single and fleet mode):\n"
    "  --mqtt              publish each controller's declared topics to the broker its\n"
    "                      document names, at start and after each accepted write\n"
    "  --mqtt-broker H:P   publish to this broker instead (implies --mqtt)\n"
    "  --mqtt-period MS    one round of every declared topic each MS milliseconds (default 1000)\n"
    "  --mqtt-omit TAIL    never publish this pair, as \"LFT/1/TMP\" (repeatable)\n"
    "  --mqtt-undeclared N also publish N topics \"<prefix>/UND/<n>/VAL\" no document declares\n";

// Arguments that are not MQTT options are collected in rest and swapped into args only on success,
// so a failure leaves args unchanged. A value option takes the next argument even if it starts
// with "--".
bool ExtractSimMqttOptions(std::vector<std::string>& args, SimMqttOptions& options, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--mqtt") {
            options.enabled = true;
            continue;
        }
        if (a != "--mqtt-broker" && a != "--mqtt-period" && a != "--mqtt-omit" && a != "--mqtt-undeclared") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        if (a == "--mqtt-broker") {
            std::string host;
            // The address is only checked here. The parsed host and port are dropped, and the text
            // v is stored as given.
            int port = 1883;
            if (!ParseBrokerAddress(v, host, port)) {
                error = "bad broker address: " + v;
                return false;
            }
            options.broker = v;
            options.enabled = true;
        } else if (a == "--mqtt-omit") {
            options.omit.push_back(v);
        } else {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            const bool period = a == "--mqtt-period";
            // The period must lie in 1..3600000 ms and the undeclared count in 0..100000. A
            // non-zero *end rejects trailing text, so "100ms" fails. An empty v leaves *end at
            // '\0' with n 0, which is why it is tested separately.
            if (v.empty() || *end || n < (period ? 1 : 0) || n > (period ? 3600000 : 100000)) {
                error = "bad value for " + a + ": " + v;
                return false;
            }
            (period ? options.periodMs : options.undeclared) = int(n);
        }
    }
    args.swap(rest);
    return true;
}

// Takes everything before the will topic's last slash, so "site/c7/LWT" gives "site/c7". When
// there is no slash, or the only slash is the first character ("/LWT"), the result is
// "zoren/<number>", such as "zoren/3".
std::string SimTopicPrefix(const std::string& willTopic, int number) {
    const std::size_t slash = willTopic.rfind('/');
    if (slash != std::string::npos && slash > 0) return willTopic.substr(0, slash);
    return "zoren/" + std::to_string(number);
}

// Owned and touched only by the Run thread: what one document declared, its session, the last
// status text printed, the round counter behind the published values, and when the next round is
// due.
struct SimMqttPublisher::Controller {
    int number = 0;
    std::string prefix;
    std::vector<TDeclaredPair> pairs;
    int qos = 1;
    bool retain = true;
    std::string willTopic;
    std::unique_ptr<TMqttSession> session;
    std::string lastText;
    long long round = 0;
    long long nextRoundMs = 0;
};

SimMqttPublisher::SimMqttPublisher(SimMqttOptions options) : options_(std::move(options)) {
    // If the pipe fails, both ends stay -1 and SetDocument and Stop skip their writes. poll
    // ignores a negative descriptor, so changes are then noticed only when the wait runs out,
    // which takes at most 200 ms.
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
}

SimMqttPublisher::~SimMqttPublisher() {
    // Stop joins the thread before the pipe is closed, so Run never polls a closed descriptor.
    Stop();
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
}

void SimMqttPublisher::SetDocument(int number, const std::string& document) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second document for the same number that arrives before the thread takes the first
        // replaces it, so only the latest is applied.
        pending_[number] = document;
    }
    // The byte only wakes poll in Run. Its value is never read back.
    if (wake_[1] >= 0) (void)!::write(wake_[1], "d", 1);
}

void SimMqttPublisher::Stop() {
    // A second call does nothing once the thread is joined, so the destructor can call Stop after
    // an explicit Stop.
    if (!thread_.joinable()) return;
    stop_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "s", 1);
    thread_.join();
}

namespace {

// A value that moves: a slow wave for a temperature, a counter for the rest.
std::string ChangingValue(const TDeclaredPair& p, long long round) {
    // round 0 gives "21.0". The wave stays within 17.0..25.0 and repeats about every 31 rounds.
    // Other codes give the round modulo 100, so round 137 gives "37".
    if (p.Code == "TMP") {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 21.0 + 4.0 * std::sin(double(round) / 5.0));
        return text;
    }
    return std::to_string(round % 100);
}

}  // namespace

void SimMqttPublisher::Run() {
    std::map<int, std::unique_ptr<Controller>> controllers;
    while (!stop_) {
        std::map<int, std::string> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The swap takes every pending document and leaves pending_ empty, all under one short
            // lock.
            taken.swap(pending_);
        }
        for (auto& [number, document] : taken) {
            auto c = std::make_unique<Controller>();
            c->number = number;
            TJSONValue root;
            MAIN_DATA main;
            BUILDING_DATA building;
            DEVICE_LIST blocks;
            // A parse error is only printed. The controller is still built from whatever main and
            // blocks hold afterwards, which may declare no pairs.
            main.Reset();
            building.Reset();
            try {
                TJSONStream s(document);
                root.LoadFromStream(s, "");
                ReadConfiguration(root, main, building, blocks);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zoren-sim: mqtt controller %d: %s\n", number, e.what());
            }
            c->pairs = DeclaredPairs(blocks);
            c->prefix = SimTopicPrefix(main.willTopic, number);
            // A QoS above 2 becomes 1 (5 gives 1), and 0..2 are kept as they are.
            c->qos = main.qos > 2 ? 1 : main.qos;
            c->retain = main.retain;
            c->willTopic = main.willTopic;
            TBrokerAddress broker;
            std::string error;
            if (!ResolveBroker(main, TWatchSettings{}, options_.broker, broker, error)) {
                std::fprintf(stderr, "zoren-sim: mqtt controller %d: %s\n", number, Cp1251ToUtf8(error).c_str());
                // Any earlier controller with this number is dropped, so it stops publishing.
                controllers.erase(number);
                continue;
            }
            TMqttOptions mo;
            mo.WillTopic = main.willTopic;
            mo.WillPayload = main.willMessage;
            mo.WillQos = c->qos;
            mo.WillRetain = main.retain;
            // The callback keeps a raw pointer. The session that calls it is owned by the same
            // Controller, so the pointer stays valid after c is moved into controllers.
            Controller* raw = c.get();
            TMqttEvents events;
            events.State = [raw](TMqttState state, const std::string& text) {
                if (state == TMqttState::Connected) {
                    // On each connect, the next round falls due at once and "online" is published
                    // to the will topic.
                    raw->nextRoundMs = 0;  // publish at once
                    if (!raw->willTopic.empty()) {
                        std::string e;
                        raw->session->Publish(raw->willTopic, "online", raw->qos, raw->retain, e);
                    }
                }
                // A status is printed only for these three states, and only when its text differs
                // from the last one printed.
                if ((state == TMqttState::Pausing || state == TMqttState::Failed || state == TMqttState::Connected) &&
                    text != raw->lastText) {
                    raw->lastText = text;
                    std::fprintf(stderr, "zoren-sim: mqtt controller %d: %s\n", raw->number, Cp1251ToUtf8(text).c_str());
                }
            };
            c->session = std::make_unique<TMqttSession>(broker, mo, events);
            controllers[number] = std::move(c);  // the old connection goes away cleanly, without its will
            // Start runs only after the new controller is stored, so the callbacks never see a
            // half-placed entry.
            controllers[number]->session->Start(error);
        }

        const long long now = MqttNowMs();
        // The wait starts at 200 ms and only shrinks: to what each Tick asks for, and, for
        // connected controllers, to the time left before the next round.
        int wait = 200;
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        // owners runs parallel to fds. Slot 0 is the wake pipe, which has no owner.
        std::vector<Controller*> owners{nullptr};
        for (auto& [number, c] : controllers) {
            TMqttSession& s = *c->session;
            wait = std::min(wait, s.Tick());
            if (s.State() == TMqttState::Connected && now >= c->nextRoundMs) {
                std::string e;
                for (const TDeclaredPair& p : c->pairs) {
                    bool omitted = false;
                    // --mqtt-omit is matched against the tail, so "LFT/1/TMP" skips only that
                    // pair.
                    for (const std::string& o : options_.omit) omitted = omitted || o == p.Tail();
                    if (!omitted) s.Publish(c->prefix + "/" + p.Tail(), ChangingValue(p, c->round), c->qos, c->retain, e);
                }
                // With undeclared 2 and prefix "zoren/1", this publishes "zoren/1/UND/1/VAL" and
                // "zoren/1/UND/2/VAL", both carrying the round number.
                for (int u = 1; u <= options_.undeclared; ++u)
                    s.Publish(c->prefix + "/UND/" + std::to_string(u) + "/VAL", std::to_string(c->round), c->qos,
                              c->retain, e);
                ++c->round;
                // The next round is timed from now, not from the time it was due, so a late pass
                // pushes later rounds back.
                c->nextRoundMs = now + options_.periodMs;
            }
            if (s.State() == TMqttState::Connected)
                wait = int(std::max<long long>(0, std::min<long long>(wait, c->nextRoundMs - now)));
            // A session with no socket is still ticked but is not polled.
            if (s.Socket() >= 0) {
                fds.push_back({s.Socket(), short(POLLIN | (s.WantWrite() ? POLLOUT : 0)), 0});
                owners.push_back(c.get());
            }
        }
        // A timeout or error goes straight back to the top, which checks stop_ and takes new
        // documents.
        if (::poll(fds.data(), fds.size(), wait) <= 0) continue;
        // Drains up to 64 wake bytes in one read.
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            (void)!::read(wake_[0], buffer, sizeof buffer);
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & POLLOUT) owners[i]->session->HandleWritable();
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) owners[i]->session->HandleReadable();
        }
    }
    // The sessions are stopped only after the loop has ended.
    for (auto& [number, c] : controllers) c->session->Stop();
}
