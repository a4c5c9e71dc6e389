// One thread and one curl multi handle: libcurl does the waiting on every socket
// at once, so a dead controller costs a slot, never the caller's time.
#include "fleet/FleetEngine.h"

#include <chrono>
#include <memory>
#include <string>

#include "platform/HttpExchange.h"

namespace {

struct Slot {
    std::size_t index = 0;
    THttpClient client;  // the credentials and time-outs the exchange reads
    std::unique_ptr<THttpExchange> exchange;
    std::chrono::steady_clock::time_point start;
};

}  // namespace

TFleetEngine::TFleetEngine() = default;
TFleetEngine::~TFleetEngine() = default;

void TFleetEngine::Cancel() {
    cancelled_ = true;
    std::lock_guard<std::mutex> lock(multiMutex_);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool TFleetEngine::Run(const std::vector<TFleetRequest>& requests) {
    HttpGlobalInit();
    CURLM* multi = curl_multi_init();
    if (!multi) return false;
    {
        std::lock_guard<std::mutex> lock(multiMutex_);
        multi_ = multi;
    }
    const std::size_t cap = MaxConnections < 1 ? 1 : static_cast<std::size_t>(MaxConnections);
    std::vector<std::unique_ptr<Slot>> running;
    // Handles of ended exchanges, taken by the next ones: a new handle costs its
    // allocations (some 20 KB) and its set-up for every controller.
    std::vector<CURL*> idle;
    std::size_t next = 0;

    auto finish = [&](CURL* easy, int code) {
        for (std::size_t i = 0; i < running.size(); ++i) {
            Slot& slot = *running[i];
            if (slot.exchange->Handle() != easy) continue;
            curl_multi_remove_handle(multi, easy);
            TFleetReply reply;
            reply.curlCode = code;
            reply.result = slot.exchange->Finish(code);
            reply.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - slot.start).count();
            if (CURL* released = slot.exchange->Release()) idle.push_back(released);
            const std::size_t index = slot.index;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            if (OnFinish) OnFinish(index, reply);
            return;
        }
    };

    auto more = [&] { return next < requests.size() && !stopStarting_; };
    while (!cancelled_ && (more() || !running.empty())) {
        while (!cancelled_ && more() && running.size() < cap) {
            auto slot = std::make_unique<Slot>();
            slot->index = next;
            const TFleetRequest& r = requests[next++];
            if (!r.login.empty()) {
                slot->client.Login = r.login;
                slot->client.Password = r.password;
            }
            static const std::string kEmptyBody;  // a read sends no body
            CURL* reuse = nullptr;
            if (!idle.empty()) {
                reuse = idle.back();
                idle.pop_back();
            }
            slot->exchange = std::make_unique<THttpExchange>(
                slot->client, r.write ? THttpClient::Method::Put : THttpClient::Method::Post, r.url,
                r.write ? r.body : kEmptyBody, &cancelled_, reuse);
            slot->start = std::chrono::steady_clock::now();
            if (OnStart) OnStart(slot->index);
            CURL* easy = slot->exchange->Handle();
            // A cancel never waits for a host name's lookup in flight: the
            // resolver's thread is left to end on its own (libcurl 7.87 and later).
            if (easy) curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
            // This loop takes a cancel itself; curl need not call every transfer's
            // progress callback on each of its turns.
            if (easy) curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
            if (!easy || curl_multi_add_handle(multi, easy) != CURLM_OK) {
                TFleetReply reply;
                reply.curlCode = CURLE_FAILED_INIT;
                reply.result = slot->exchange->Finish(CURLE_FAILED_INIT);
                if (OnFinish) OnFinish(slot->index, reply);
                continue;
            }
            running.push_back(std::move(slot));
        }
        if (cancelled_) break;

        int active = 0;
        CURLMcode failure = curl_multi_perform(multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
        }
        if (cancelled_) break;
        // Freed slots are filled at once; otherwise wait for a socket, a time-out or Cancel().
        if (failure == CURLM_OK && more() && running.size() < cap) continue;
        if (failure == CURLM_OK && !running.empty()) failure = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (failure != CURLM_OK) {
            // The multi handle itself broke (out of memory, a bad socket): nothing more
            // would move, so every exchange not yet ended fails now instead of hanging.
            while (!running.empty()) finish(running.front()->exchange->Handle(), CURLE_FAILED_INIT);
            while (next < requests.size()) {
                const std::size_t index = next++;
                if (OnStart) OnStart(index);
                TFleetReply reply;
                reply.curlCode = CURLE_FAILED_INIT;
                reply.result.error = NetworkErrorText(
                    CURLE_FAILED_INIT, requests[index].url,
                    "curl_multi " + std::to_string(static_cast<int>(failure)));
                if (OnFinish) OnFinish(index, reply);
            }
            break;
        }
    }

    for (auto& slot : running) curl_multi_remove_handle(multi, slot->exchange->Handle());
    running.clear();
    for (CURL* easy : idle) curl_easy_cleanup(easy);
    {
        std::lock_guard<std::mutex> lock(multiMutex_);
        multi_ = nullptr;
    }
    curl_multi_cleanup(multi);
    return true;
}
