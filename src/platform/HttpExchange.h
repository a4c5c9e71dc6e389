// One HTTP exchange prepared exactly as THttpClient makes its requests (the same
// options, headers, credentials rule and time-outs, the same result and error
// texts), for engines that drive many exchanges at once through curl's multi
// interface. THttpClient itself performs one with curl_easy_perform.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/HttpClient.h"

// libcurl's one-time global set-up, done before the first handle of any kind.
void HttpGlobalInit();

class THttpExchange final {
public:
    // client gives the credentials, time-outs, headers and progress handlers; it
    // and body (read by curl as it sends, not copied) must outlive the exchange.
    // cancelled, when set, aborts the transfer from its callbacks. Handle() is
    // null when libcurl could not make a handle. reuse, when given, is a handle
    // an earlier exchange released, prepared anew instead of making a new one.
    THttpExchange(const THttpClient& client, THttpClient::Method method, const std::string& url,
                  const std::string& body, const std::atomic<bool>* cancelled, CURL* reuse = nullptr);
    ~THttpExchange();
    THttpExchange(const THttpExchange&) = delete;
    THttpExchange& operator=(const THttpExchange&) = delete;

    CURL* Handle() const;
    // Gives up the handle, reset to libcurl's defaults, for a later exchange; the
    // exchange is then spent. Call after Finish(), with the handle outside any multi handle.
    CURL* Release();
    // The reply once the transfer has ended with curlCode, as THttpClient reports it.
    THttpResult Finish(int curlCode);

private:
    struct State;
    std::unique_ptr<State> s_;
};
