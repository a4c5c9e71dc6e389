/*
 * Runs one fleet exchange over all controllers on a worker thread and hands its progress to the
 * window as queued events. The engine's callbacks classify each reply, store read configurations
 * and push events under a mutex. The window drains the queue with TakeEvents, or WaitEvents blocks
 * for it. done_ is set once the engine has returned.
 */
#include "fleet/FleetRun.h"

#include <curl/curl.h>

#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"

// An HTTP status decides before the transport code: 401 is AuthRefused and any other status is
// Status. Only without a status does the libcurl code choose.
TFleetVerdict ClassifyReply(const TFleetReply& reply) {
    const THttpResult& r = reply.result;
    if (r.ok) return TFleetVerdict::Success;
    if (r.status == 401) return TFleetVerdict::AuthRefused;
    if (r.status != 0) return TFleetVerdict::Status;
    switch (reply.curlCode) {
        case CURLE_COULDNT_CONNECT:
            return TFleetVerdict::Refused;
        case CURLE_OPERATION_TIMEDOUT:
            return TFleetVerdict::TimedOut;
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_WRITE_ERROR:
            // An abort or write error counts as cancelled only when the result is marked
            // cancelled.
            return r.cancelled ? TFleetVerdict::Cancelled : TFleetVerdict::Failed;
        default:
            return TFleetVerdict::Failed;
    }
}

TFleetRun::TFleetRun(TFleetMode mode, std::vector<ZOREN_OBJECT> controllers, int maxConnections)
    : mode_(mode), controllers_(std::move(controllers)) {
    engine_.MaxConnections = maxConnections;
    engine_.OnStart = [this](std::size_t row) { Push({row, false, {}}); };
    engine_.OnFinish = [this](std::size_t row, TFleetReply& reply) {
        TFleetOutcome outcome;
        outcome.verdict = ClassifyReply(reply);
        outcome.error = reply.result.error;
        outcome.bytes = reply.result.body.size();
        outcome.seconds = reply.seconds;
        // If storing fails, the row becomes Failed with the store's error. Otherwise the reply is
        // kept and only flagged when it is not a configuration document.
        if (outcome.verdict == TFleetVerdict::Success && mode_ == TFleetMode::Read) {
            // Stored here, on the worker, so that a slow disk never stalls the window.
            std::string error;
            if (!StoreReceivedConfiguration(controllers_[row], reply.result.body, error)) {
                outcome.verdict = TFleetVerdict::Failed;
                outcome.error = error;
            } else {
                outcome.notDocument = !IsConfigurationDocument(reply.result.body);
            }
        }
        Push({row, true, std::move(outcome)});
    };
    // The thread starts last, after the callbacks it triggers are installed.
    worker_ = std::thread([this] { Work(); });
}

TFleetRun::~TFleetRun() {
    // Cancelling first keeps the join from waiting for every exchange.
    Cancel();
    Wait();
}

void TFleetRun::Work() {
    std::vector<TFleetRequest> requests;
    requests.reserve(controllers_.size());
    // Requests follow controllers_ order, so the engine's row index is also the index that
    // OnFinish and the events use.
    for (const ZOREN_OBJECT& c : controllers_)
        requests.push_back({ConfigurationUrl(c.Ip), c.Login, c.Password});
    if (!engine_.Run(requests)) {
        // libcurl could not be had: every controller fails with its text.
        for (std::size_t row = 0; row < controllers_.size(); ++row) {
            // The outcome keeps its default Failed verdict, and no start event is pushed.
            TFleetOutcome outcome;
            outcome.error =
                NetworkErrorText(CURLE_FAILED_INIT, requests[row].url, curl_easy_strerror(CURLE_FAILED_INIT));
            Push({row, true, std::move(outcome)});
        }
    }
    // Setting done_ under the mutex and notifying makes sure WaitEvents cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

void TFleetRun::Push(TFleetEvent event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
}

void TFleetRun::Cancel() { engine_.Cancel(); }

std::vector<TFleetEvent> TFleetRun::TakeEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TFleetEvent> taken;
    // The swap hands over the whole queue and empties it under one lock.
    taken.swap(events_);
    return taken;
}

std::vector<TFleetEvent> TFleetRun::WaitEvents() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate absorbs spurious wake-ups. Once done_ is set this returns at once, with an
    // empty vector when nothing is left.
    changed_.wait(lock, [this] { return done_ || !events_.empty(); });
    std::vector<TFleetEvent> taken;
    taken.swap(events_);
    return taken;
}

bool TFleetRun::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_ && events_.empty();
}

void TFleetRun::Wait() {
    if (worker_.joinable()) worker_.join();
}
