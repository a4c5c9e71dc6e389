// Many HTTP exchanges at once over libcurl's multi interface, each made exactly
// as THttpClient makes a single one (THttpExchange), at most MaxConnections
// running at a time. Run() drives them on the calling thread; Cancel() from any
// other thread ends every running exchange at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

struct TFleetRequest {
    std::string url;
    std::string login;  // credentials are sent only when login is not empty
    std::string password;
    // A write: PUT of body (HTTP/1.1) as the single write sends it, instead of the read's empty POST.
    bool write = false;
    std::string body;
};

struct TFleetReply {
    THttpResult result;
    int curlCode = 0;    // libcurl's result code of the transfer (0 when a reply came)
    double seconds = 0;  // from the exchange's start to its end
};

class TFleetEngine final {
public:
    TFleetEngine();
    ~TFleetEngine();
    TFleetEngine(const TFleetEngine&) = delete;
    TFleetEngine& operator=(const TFleetEngine&) = delete;

    int MaxConnections = 8;  // below 1 counts as 1
    // Both are called on Run()'s thread, one at a time. A finished reply is
    // handed over and dropped, so memory follows the cap, not the request count.
    std::function<void(std::size_t index)> OnStart;
    std::function<void(std::size_t index, TFleetReply& reply)> OnFinish;

    // Sends each request in order (a read POSTs an empty body, HTTP/1.0), and returns
    // once every one has finished or Cancel() was called; then the running
    // exchanges are ended without OnFinish and the rest never start. False when
    // libcurl could not be used at all (then nothing started).
    bool Run(const std::vector<TFleetRequest>& requests);
    // Safe from any thread, also before Run() or after it.
    void Cancel();
    // No further exchange starts; the running ones end as they would. Safe from
    // OnFinish and from any thread; lasts for the engine's life.
    void StopStarting() { stopStarting_ = true; }
    bool Cancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> stopStarting_ = false;
    std::mutex multiMutex_;  // guards multi_ for Cancel()'s wakeup
    void* multi_ = nullptr;
};
