/*
 * Keeps one MQTT connection to a broker through the loaded libmosquitto, driven by the caller's
 * loop rather than a library thread. The caller calls Tick for timers, and calls HandleReadable
 * and HandleWritable when the descriptor from Socket is ready. An attempt sets Connecting, and the
 * state becomes Connected only once the broker has acknowledged every subscription. Any loss goes
 * through Lost, which either ends in Failed or sets Pausing with a doubling delay, after which
 * Tick starts a fresh Attempt. The library's callbacks get the session as user data, and every
 * state change is passed to events_.State.
 */
#include "watch/MqttSession.h"

#include <netdb.h>

#include <cerrno>
#include <chrono>

#include "platform/Cp1251.h"
#include "watch/MosquittoLibrary.h"

namespace {

// Pauses between attempts run 1, 2, 4, 8 and 16 seconds, then 30 seconds each.
constexpr int kPauseMaxS = 30;
// A connection attempt that has neither succeeded nor failed by then is given up.
constexpr long long kConnectTimeoutMs = 10000;

mosquitto* Client(void* p) { return static_cast<mosquitto*>(p); }

}  // namespace

// Wall-clock milliseconds; nextAttemptMs_ is compared against this.
long long MqttNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string MqttLibraryFault() {
    const TMosquittoLibrary& lib = Mosquitto();
    // Empty when the library loaded; otherwise the loader's reason follows a Russian prefix naming
    // the package.
    if (lib.handle) return {};
    return std::string("Не удалось загрузить библиотеку MQTT libmosquitto.so.1 (пакет libmosquitto1): "_w) +
           lib.failure;
}

// Static members of a nested struct can be handed to the C library as callbacks and still reach
// the private fields. self is the this given to newClient.
struct TMqttSession::Callbacks {
    static void OnConnect(mosquitto*, void* self, int rc) {
        auto* s = static_cast<TMqttSession*>(self);
        // Kept for FaultText, and for Lost's decision whether to try again.
        s->connackRc_ = rc;
        if (rc != 0) return;  // the library closes the connection and reports it as lost
        s->everConnected_ = true;
        s->pauseS_ = 0;
        s->unacknowledged_ = 0;
        // Each filter is subscribed at QoS 2. Only those the library queued are counted, and
        // OnSubscribe counts their acknowledgements down.
        for (const std::string& filter : s->options_.Subscriptions)
            if (Mosquitto().subscribe(Client(s->mosq_), nullptr, filter.c_str(), 2) == MOSQ_ERR_SUCCESS)
                ++s->unacknowledged_;
        // With no subscriptions, or none queued, the session is Connected at once.
        if (s->unacknowledged_ == 0) s->Subscribed();
    }
    // Connected means receiving: only once the broker has taken every subscription.
    static void OnSubscribe(mosquitto*, void* self, int, int, const int*) {
        auto* s = static_cast<TMqttSession*>(self);
        // The guard keeps an extra acknowledgement from going below zero or reporting Connected
        // twice.
        if (s->unacknowledged_ > 0 && --s->unacknowledged_ == 0) s->Subscribed();
    }
    static void OnDisconnect(mosquitto*, void* self, int rc) {
        auto* s = static_cast<TMqttSession*>(self);
        // Stop sets Idle before it disconnects, so its own disconnect reports nothing.
        if (s->state_ == TMqttState::Idle) return;
        // A clean disconnect (rc 0) that the session did not ask for is still a loss, treated as
        // MOSQ_ERR_CONN_LOST.
        s->Lost(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, errno);
    }
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
        auto* s = static_cast<TMqttSession*>(self);
        // Counted even when no message handler is set.
        ++s->received_;
        if (!s->events_.Message) return;
        TMqttMessage message;
        if (m->topic) message.Topic = m->topic;
        if (m->payload && m->payloadlen > 0)
            message.Payload = std::string_view(static_cast<const char*>(m->payload), std::size_t(m->payloadlen));
        message.Retained = m->retain;
        message.Qos = m->qos;
        s->events_.Message(message);
    }
};

TMqttSession::TMqttSession(TBrokerAddress broker, TMqttOptions options, TMqttEvents events)
    : broker_(std::move(broker)), options_(std::move(options)), events_(std::move(events)) {}

TMqttSession::~TMqttSession() { Stop(); }

void TMqttSession::Subscribed() {
    SetState(TMqttState::Connected, std::string("Подключено к брокеру "_w) + broker_.Text());
}

void TMqttSession::SetState(TMqttState state, std::string text) {
    state_ = state;
    stateText_ = std::move(text);
    if (events_.State) events_.State(state_, stateText_);
}

// True only means the first attempt started; a later asynchronous failure arrives through Lost
// instead.
bool TMqttSession::Start(std::string& error) {
    error = MqttLibraryFault();
    if (!error.empty()) {
        SetState(TMqttState::Failed, error);
        return false;
    }
    everConnected_ = false;
    pauseS_ = 0;
    received_ = 0;
    Attempt();
    if (state_ == TMqttState::Failed) {
        error = stateText_;
        return false;
    }
    return true;
}

void TMqttSession::Stop() {
    if (!mosq_) {
        state_ = TMqttState::Idle;
        return;
    }
    state_ = TMqttState::Idle;  // no event from the disconnect below
    const TMosquittoLibrary& lib = Mosquitto();
    lib.disconnect(Client(mosq_));
    // Let the DISCONNECT out when the socket takes it at once, so the broker sends no will.
    if (lib.socket(Client(mosq_)) >= 0) lib.loopWrite(Client(mosq_), 1);
    lib.destroy(Client(mosq_));
    mosq_ = nullptr;
    ++generation_;
}

// Each attempt takes a new client: a half-open connection is dropped whole, and
// nothing of the last connection's state leaks into the next one.
void TMqttSession::Attempt() {
    const TMosquittoLibrary& lib = Mosquitto();
    if (mosq_) lib.destroy(Client(mosq_));
    ++generation_;
    connackRc_ = 0;
    // No client id, so the library makes one; a clean session; and this as the user data the
    // callbacks receive.
    mosq_ = lib.newClient(nullptr, true, this);
    if (!mosq_) {
        SetState(TMqttState::Failed, std::string("Не удалось создать клиента MQTT"_w));
        return;
    }
    lib.connectCallbackSet(Client(mosq_), &Callbacks::OnConnect);
    lib.disconnectCallbackSet(Client(mosq_), &Callbacks::OnDisconnect);
    lib.messageCallbackSet(Client(mosq_), &Callbacks::OnMessage);
    lib.subscribeCallbackSet(Client(mosq_), &Callbacks::OnSubscribe);
    // An empty password is passed as null, which sends the user name alone.
    if (!broker_.Username.empty())
        lib.usernamePwSet(Client(mosq_), broker_.Username.c_str(),
                          broker_.Password.empty() ? nullptr : broker_.Password.c_str());
    if (!options_.WillTopic.empty())
        lib.willSet(Client(mosq_), options_.WillTopic.c_str(), int(options_.WillPayload.size()),
                    options_.WillPayload.data(), options_.WillQos, options_.WillRetain);
    if (broker_.Tls) {
        // Without a CA file, the system's certificate directory is used.
        const int rc = broker_.CaFile.empty()
                           ? lib.tlsSet(Client(mosq_), nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                           : lib.tlsSet(Client(mosq_), broker_.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            SetState(TMqttState::Failed,
                     std::string("Не удалось открыть сертификат "_w) +
                         (broker_.CaFile.empty() ? std::string("/etc/ssl/certs") : broker_.CaFile));
            return;
        }
    }
    nextAttemptMs_ = MqttNowMs() + kConnectTimeoutMs;  // the attempt's deadline while Connecting
    SetState(TMqttState::Connecting, std::string("Подключение к брокеру "_w) + broker_.Text() + " ...");
    // Cleared so that errno after connectAsync reflects only that call.
    errno = 0;
    const int rc = lib.connectAsync(Client(mosq_), broker_.Host.c_str(), broker_.Port, options_.KeepAliveS);
    // MOSQ_ERR_CONN_PENDING means the connection is still under way, so it is not a loss.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) Lost(rc, errno);
}

std::string TMqttSession::FaultText(int rc, int savedErrno) const {
    const std::string address = broker_.Text();
    // A CONNACK refusal is the most exact cause, so it is checked before rc.
    switch (connackRc_) {
        case 1: return std::string("Брокер "_w) + address + std::string(" не поддерживает версию протокола MQTT"_w);
        case 2: return std::string("Брокер "_w) + address + std::string(" отверг идентификатор клиента"_w);
        case 3: return std::string("Брокер "_w) + address + std::string(" недоступен (сервер не готов)"_w);
        case 4: return std::string("Брокер "_w) + address + std::string(" отверг имя пользователя или пароль"_w);
        // mosquitto answers a wrong password with 5 ("not authorised"), others with 4.
        case 5: return std::string("Брокер "_w) + address + std::string(" отверг имя пользователя или пароль"_w);
        default: break;
    }
    if (rc == MOSQ_ERR_EAI)
        return std::string("Не удалось найти узел "_w) + broker_.Host + std::string(" (имя не распознано)"_w);
    if (rc == MOSQ_ERR_TLS)
        return std::string("Не удалось установить защищённое соединение (TLS) с брокером "_w) + address;
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN) {
        // A refused connection is named even after an earlier success, while timeouts and
        // unreachable hosts are named only before the first one. For example, a connected session
        // losing its link with ETIMEDOUT reads as lost.
        if (!everConnected_ || savedErrno == ECONNREFUSED) {
            if (savedErrno == ECONNREFUSED)
                return std::string("Не удалось подключиться к брокеру "_w) + address +
                       std::string(": соединение отклонено"_w);
            if (savedErrno == ETIMEDOUT || savedErrno == EHOSTUNREACH || savedErrno == ENETUNREACH)
                return std::string("Не удалось подключиться к брокеру "_w) + address +
                       std::string(": узел недоступен"_w);
        }
        if (everConnected_) return std::string("Связь с брокером "_w) + address + std::string(" потеряна"_w);
        return std::string("Брокер "_w) + address + std::string(" закрыл соединение, не ответив"_w);
    }
    // Any other code falls back to the library's own text.
    return std::string("Ошибка связи с брокером "_w) + address + ": " + Mosquitto().strerror(rc);
}

void TMqttSession::Lost(int rc, int savedErrno) {
    // The loss is final for CONNACK codes 1, 2, 4 and 5, while 3 (server unavailable) is retried.
    // A first connection that never succeeded is also final unless RetryFirstConnect is set.
    std::string text = FaultText(rc, savedErrno);
    // Refused credentials or rights do not get better by asking again.
    const bool final = connackRc_ == 1 || connackRc_ == 2 || connackRc_ == 4 || connackRc_ == 5 ||
                       (!everConnected_ && !options_.RetryFirstConnect);
    ++generation_;  // the library has closed the socket
    if (final) {
        SetState(TMqttState::Failed, std::move(text));
        return;
    }
    // From 0 the pause becomes 1 s, then 2, 4, 8 and 16, and the next doubling, 32, is capped to
    // 30.
    pauseS_ = pauseS_ == 0 ? 1 : std::min(pauseS_ * 2, kPauseMaxS);
    nextAttemptMs_ = MqttNowMs() + pauseS_ * 1000LL;
    SetState(TMqttState::Pausing,
             text + std::string("; повтор через "_w) + std::to_string(pauseS_) + std::string(" с"_w));
}

// Gives -1 in Pausing, Failed and Idle even while a client exists, so callers then poll nothing.
int TMqttSession::Socket() const {
    return mosq_ && (state_ == TMqttState::Connecting || state_ == TMqttState::Connected)
               ? Mosquitto().socket(Client(mosq_))
               : -1;
}

bool TMqttSession::WantWrite() const { return Socket() >= 0 && Mosquitto().wantWrite(Client(mosq_)); }

void TMqttSession::HandleReadable(int budgetMs) {
    // Reading also stops when Socket turns negative, as it does once a loss moves the state away
    // from Connecting or Connected.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    // The library reads one packet a call; keep reading while the socket has more.
    for (int n = 0; Socket() >= 0; ++n) {
        errno = 0;
        const int rc = Mosquitto().loopRead(Client(mosq_), 1);
        const int e = errno;
        if (rc != MOSQ_ERR_SUCCESS) {
            // The library has already reported the loss through OnDisconnect, unless stopped.
            if (state_ == TMqttState::Connecting || state_ == TMqttState::Connected) Lost(rc, e);
            return;
        }
        // A successful read that left EAGAIN means the socket is drained.
        if (e == EAGAIN || e == EWOULDBLOCK) return;
        // The clock is checked every 16th packet (n 15, 31, …), so a flood stops after about
        // budgetMs and the loop can serve its timers.
        if ((n & 15) == 15 && std::chrono::steady_clock::now() >= until) return;
    }
}

void TMqttSession::HandleWritable() {
    if (Socket() < 0) return;
    errno = 0;
    const int rc = Mosquitto().loopWrite(Client(mosq_), 1);
    const int e = errno;
    // Errors after Stop, or after a loss already reported, are ignored.
    if (rc != MOSQ_ERR_SUCCESS && (state_ == TMqttState::Connecting || state_ == TMqttState::Connected))
        Lost(rc, e);
}

int TMqttSession::Tick() {
    const long long now = MqttNowMs();
    switch (state_) {
        case TMqttState::Connecting:
            if (now >= nextAttemptMs_) {
                // The deadline set in Attempt has passed, so this is reported as a timeout; 50 ms
                // brings the loop back soon for the pause.
                Lost(MOSQ_ERR_ERRNO, ETIMEDOUT);
                return 50;
            }
            // A connecting client also runs loopMisc.
            [[fallthrough]];
        case TMqttState::Connected:
            if (mosq_) {
                const int rc = Mosquitto().loopMisc(Client(mosq_));
                // MOSQ_ERR_NO_CONN is ignored, as is any failure after a callback inside loopMisc
                // has already left Connecting or Connected.
                if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN && state_ != TMqttState::Idle &&
                    state_ != TMqttState::Pausing && state_ != TMqttState::Failed)
                    Lost(rc, errno);
            }
            return 1000;
        case TMqttState::Pausing:
            if (now >= nextAttemptMs_) {
                // Attempt may itself end in Failed or Pausing; 50 ms lets the loop see that soon.
                Attempt();
                return 50;
            }
            // Waits out the rest of the pause, at most a second at a time: 2300 ms left gives
            // 1000, and 400 gives 400.
            return int(std::min<long long>(nextAttemptMs_ - now, 1000));
        default:
            return 1000;
    }
}

bool TMqttSession::Publish(const std::string& topic, const std::string& payload, int qos, bool retain,
                           std::string& error) {
    // Publishing needs the Connected state, which is reached only after all subscriptions are
    // acknowledged.
    if (state_ != TMqttState::Connected) {
        error = std::string("Нет связи с брокером "_w) + broker_.Text();
        return false;
    }
    // No message id is asked for.
    const int rc = Mosquitto().publish(Client(mosq_), nullptr, topic.c_str(), int(payload.size()),
                                       payload.data(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = std::string("Брокер не принял сообщение для "_w) + topic + ": " + Mosquitto().strerror(rc);
        return false;
    }
    return true;
}
