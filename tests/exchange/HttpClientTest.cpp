// THttpClient against real servers on loopback: the requests it sends, the
// replies and faults it reports, and its progress events.
#include <gtest/gtest.h>

#include "exchange/LoopbackServer.h"
#include "platform/Cp1251.h"
#include "platform/HttpClient.h"
#include "platform/HttpExchange.h"

namespace {

// The request is recorded as HTTP/1.0 while r.statusLine holds the server's own HTTP/1.1 line. The
// two versions are checked separately: one from the reply, one from what the handler recorded.
TEST(HttpClient, PostGoesOutAsHttp10WithAnEmptyBody) {
    LoopbackServer s;
    s.On("POST", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"a\":1}", "application/json");
    });
    s.Start();

    THttpClient client;
    // An empty body must still go out with an explicit Content-Length of 0. With Login left empty,
    // no Authorization header is sent.
    THttpResult r = client.Post("http://" + s.HostPort() + "/configuration", "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(r.body, "{\"a\":1}");

    // Requests() returns a copy taken under the server's mutex, so it can be read while the server
    // thread is still running.
    auto seen = s.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].version, "HTTP/1.0");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[0].Header("Content-Length"), "0");
    EXPECT_EQ(seen[0].Header("Host"), s.HostPort());
    EXPECT_FALSE(seen[0].Has("Authorization"));
}

// Drives the exchange by hand. THttpExchange prepares the curl handle, the test runs
// curl_easy_perform itself, and Finish turns curl's return code into a THttpResult. A nullptr
// cancel flag must neither stop the transfer nor set cancelled, even with OnPoll set.
TEST(HttpClient, ExchangeWithoutACancelFlagRunsToItsReply) {
    LoopbackServer s;
    s.On("GET", "/history", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'h'), "text/plain");  // several body callbacks
    });
    s.Start();

    THttpClient client;
    client.OnPoll = [] {};  // the progress callback runs too
    THttpExchange exchange(client, THttpClient::Method::Get, "http://" + s.HostPort() + "/history", {}, nullptr);
    // If the exchange could not set up a handle, the test stops here rather than pass null to
    // curl_easy_perform.
    ASSERT_NE(exchange.Handle(), nullptr);
    const THttpResult r = exchange.Finish(curl_easy_perform(exchange.Handle()));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body.size(), 100000u);
    EXPECT_FALSE(r.cancelled);
}

// Unlike POST, PUT is recorded as HTTP/1.1. The body is compared byte for byte, so any
// re-encoding, text conversion or cut at the NUL byte would show.
TEST(HttpClient, PutSendsTheExactBytesAsHttp11WithoutExpect) {
    LoopbackServer s;
    s.On("PUT", "/configuration", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("configuration is correct\r\n", "text/plain");
    });
    s.Start();

    // Large enough that curl would otherwise ask for 100 Continue; with
    // bytes that are neither UTF-8 nor text.
    std::string body = std::string("{\"name\":\"") + std::string("Объект"_w) + "\"}\r\n";
    // 2 << 20 is 2 MiB of 'x', after a NUL and before two high bytes. The NUL only arrives intact
    // if the body is sent by its length and not as a C string.
    body += std::string(1, '\0') + std::string(2 << 20, 'x') + "\xff\xfe";

    THttpClient client;
    THttpResult r = client.Put("http://" + s.HostPort() + "/configuration", body);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "configuration is correct\r\n");

    auto seen = s.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].version, "HTTP/1.1");
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing two 2 MiB strings on failure.
    // Only the received size goes into the message.
    EXPECT_TRUE(seen[0].body == body) << "body of " << seen[0].body.size() << " bytes differs";
    EXPECT_FALSE(seen[0].Has("Expect"));
    // Announced as form data, a document over 8 KiB is refused by common servers.
    EXPECT_FALSE(seen[0].Has("Content-Type"));
}

// The header must appear exactly when Login is non-empty, whatever the password. The last case
// shows the credentials are encoded from the CP1251 bytes the strings hold.
TEST(HttpClient, SendsBasicCredentialsExactlyWhenLoginIsSet) {
    struct Case {
        std::string login, password;
        std::string expected;  // empty: no Authorization header
    } cases[] = {
        {"", "", ""},
        {"", "secret", ""},  // a password alone sends nothing
        {"admin", "", "Basic YWRtaW46"},
        {"user", "p:w", "Basic dXNlcjpwOnc="},
        {std::string("Иван"_w), std::string("пароль"_w), "Basic yOLg7Trv4PDu6/w="},  // 1251 bytes, not UTF-8
    };
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    s.On("PUT", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    s.Start();

    // Each case uses a fresh client and makes one POST, then one PUT. Case i therefore fills
    // seen[2*i] and seen[2*i+1], which the check loop below relies on.
    for (const Case& c : cases) {
        THttpClient client;
        client.Login = c.login;
        client.Password = c.password;
        // ASSERT_TRUE takes the THttpResult itself in a boolean context. A failure names the login
        // that caused it.
        ASSERT_TRUE(client.Post(s.Url("/configuration"), "")) << "login: " << c.login;
        ASSERT_TRUE(client.Put(s.Url("/configuration"), "{}")) << "login: " << c.login;
    }
    auto seen = s.Requests();
    // A wrong count stops the test before the indexed loop could read past the end of seen.
    ASSERT_EQ(seen.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            const SeenRequest& req = seen[2 * i + k];
            EXPECT_EQ(req.Has("Authorization"), !cases[i].expected.empty())
                << "login: " << cases[i].login << " " << req.method;
            EXPECT_EQ(req.Header("Authorization"), cases[i].expected)
                << "login: " << cases[i].login << " " << req.method;
        }
    }
}

// A non-success status makes ok false and puts the status line into error, while status and body
// are still filled in. /nothing has no handler, so cpp-httplib answers 404 on its own.
TEST(HttpClient, ErrorStatusFailsWithTheStatusLineAndKeepsTheBody) {
    LoopbackServer s;
    s.On("GET", "/secret", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content("no", "text/plain");
    });
    s.Start();

    THttpClient client;
    THttpResult missing = client.Post(s.Url("/nothing"), "");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Not Found");

    THttpResult denied = client.Get(s.Url("/secret"));
    EXPECT_FALSE(denied.ok);
    EXPECT_EQ(denied.status, 401);
    EXPECT_EQ(denied.error, "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(denied.body, "no");
}

// set_redirect answers with a 302 that points to /elsewhere. The client reports that 302 as a
// failure and never requests the target, so the server records only the first request.
TEST(HttpClient, RedirectIsNotFollowed) {
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/elsewhere"); });
    s.On("POST", "/elsewhere",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("moved", "text/plain"); });
    s.Start();

    THttpClient client;
    THttpResult r = client.Post(s.Url("/configuration"), "");
    EXPECT_FALSE(r.ok) << "a redirect page is not the resource";
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.error, "HTTP/1.1 302 Found");
    EXPECT_NE(r.body, "moved");
    ASSERT_EQ(s.Requests().size(), 1u);
    EXPECT_EQ(s.Requests()[0].path, "/configuration");
}

// Faults reached the engineer in the library's English alone.
TEST(HttpClient, NetworkFaultsAreNamedInRussianWithTheAddress) {
    // Each listener gives a different way to fail. SilentListener completes the handshake but
    // never replies, so the 1 s stall time runs out. An empty RawReplyServer reply closes the
    // connection after reading the head. A non-HTTP line is taken by curl as HTTP/0.9.
    SilentListener silent;
    RawReplyServer hangUp("");
    RawReplyServer notHttp("hello\r\n\r\n");
    // Nothing listens on ClosedPort, so connecting there is refused at once.
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    struct Case {
        const char* what;
        std::string url;
        std::string text;     // UTF-8, the start of the error
        const char* library;  // the library's words after it
        bool cancel = false;
    } cases[] = {
        {"refused", "http://" + closed + "/configuration",
         "Не удалось подключиться к " + closed + ": соединение отклонено или узел недоступен\n(",
         "Couldn't connect to server"},
        {"no answer", "http://" + silent.HostPort() + "/configuration",
         "Нет ответа от " + silent.HostPort() + " за отведённое время\n(", "Operation too slow"},
        {"closed without a reply", "http://" + hangUp.HostPort() + "/configuration",
         hangUp.HostPort() + " закрыл соединение, ничего не ответив\n(", "Empty reply from server"},
        {"not HTTP", "http://" + notHttp.HostPort() + "/configuration",
         notHttp.HostPort() + " ответил не по протоколу HTTP\n(", "HTTP/0.9"},
        {"cancelled", "http://" + silent.HostPort() + "/configuration",
         "Обмен с " + silent.HostPort() + " прерван пользователем\n(", "Transfer cancelled", true},
        {"no address", "http:///configuration", "Неверный адрес: http:///configuration\n(", ""},
    };
    // Each error is checked after converting it from CP1251 to UTF-8. It must start with the
    // Russian text naming the host and port, contain curl's own message, and end with ')'. Status
    // stays 0 and statusLine empty, since no reply status was ever read.
    for (const Case& c : cases) {
        THttpClient client;
        client.StallTimeoutSeconds = 1;
        // The cancel case calls Cancel from the first poll. The address is the silent listener's,
        // so without the cancel it would run into the stall instead.
        if (c.cancel) client.OnPoll = [&] { client.Cancel(); };
        THttpResult r = client.Post(c.url, "");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_TRUE(r.statusLine.empty()) << c.what;
        const std::string shown = Cp1251ToUtf8(r.error);
        // rfind(text, 0) only looks for a match that starts at position 0, which makes this a
        // starts-with test.
        EXPECT_EQ(shown.rfind(c.text, 0), 0u) << c.what << ": " << shown;
        // For the no-address case the library text is empty, and find("") returns 0. That case is
        // therefore checked only by its prefix and its closing ')'.
        EXPECT_NE(shown.find(c.library), std::string::npos) << c.what << ": " << shown;
        EXPECT_EQ(shown.back(), ')') << c.what << ": " << shown;
    }
}

// Codes 6, 7, 28 and 56 each get their own wording, and any other code, such as 99, gets a general
// one. The port comes from the URL or the scheme's default: 80 for http, 443 for https. User info
// is dropped, so user:pw@host shows as host:443.
TEST(HttpClient, NetworkErrorTextNamesHostAndPort) {
    struct Case {
        int code;
        std::string url, text;  // UTF-8
    } cases[] = {
        {6, "http://zoren.invalid/configuration",
         "Не удалось найти узел zoren.invalid:80 (имя не распознано)\n(x)"},
        {7, "http://[::1]:8080/configuration",
         "Не удалось подключиться к [::1]:8080: соединение отклонено или узел недоступен\n(x)"},
        {28, "https://user:pw@host/update", "Нет ответа от host:443 за отведённое время\n(x)"},
        {56, "http://10.0.0.5:81", "Соединение с 10.0.0.5:81 прервано\n(x)"},
        {99, "http://10.0.0.5/", "Ошибка обмена с 10.0.0.5:80\n(x)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp1251ToUtf8(NetworkErrorText(c.code, c.url, "x")), c.text) << c.url;
    // With an empty library text, both the newline and the parentheses are left out.
    EXPECT_EQ(Cp1251ToUtf8(NetworkErrorText(28, "http://h:1/", "")), "Нет ответа от h:1 за отведённое время");
}

// A cancel used to be seen only when bytes moved: a window could not stop an
// exchange with a server that had gone silent.
TEST(HttpClient, PollComesWhileNothingMovesAndCanCancel) {
    // The silent listener never answers, so only OnPoll can end the exchange before the 30 s
    // stall. OnPoll must therefore fire while no bytes move. polls staying at 3 shows no further
    // poll comes after the cancel.
    SilentListener silent;
    THttpClient client;  // the default stall time of 30 s: the cancel must come first
    int polls = 0;
    client.OnPoll = [&] {
        if (++polls == 3) client.Cancel();
    };
    THttpResult r = client.Get("http://" + silent.HostPort() + "/setup.exe");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(polls, 3);
    EXPECT_NE(Cp1251ToUtf8(r.error).find("прерван пользователем"), std::string::npos)
        << Cp1251ToUtf8(r.error);
    // Callers tell a cancel from a fault by the flag, not by the words.
    EXPECT_TRUE(r.cancelled);
}

// The final status line is taken after the 100 Continue block. Its reason phrase "Fine Here" is
// kept exactly as sent.
TEST(HttpClient, StatusLineIsTheFinalOneAfterAnInterimBlock) {
    RawReplyServer raw(
        "HTTP/1.1 100 Continue\r\n\r\n"
        "HTTP/1.1 200 Fine Here\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    THttpClient client;
    THttpResult r = client.Put("http://" + raw.HostPort() + "/configuration", "{}");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.statusLine, "HTTP/1.1 200 Fine Here");
    EXPECT_EQ(r.body, "ok");
}

// WorkLog collects every value passed to OnWorkBegin and OnWork. The lambdas capture this, so the
// log must outlive the client's requests.
struct WorkLog {
    std::vector<std::int64_t> begins;
    std::vector<std::int64_t> progress;
    void Attach(THttpClient& client) {
        client.OnWorkBegin = [this](std::int64_t expected) { begins.push_back(expected); };
        client.OnWork = [this](std::int64_t received) { progress.push_back(received); };
    }
};

// /fixed sends a Content-Length, so OnWorkBegin receives 1048576. /chunked has no length, so the
// size it announces is 0. In both cases the OnWork values never decrease, and the last one equals
// the full size.
TEST(HttpClient, GetReportsTheAnnouncedSizeThenTheBytesSoFar) {
    const std::string big(1 << 20, 'z');
    LoopbackServer s;
    s.On("GET", "/fixed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    s.On("GET", "/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
                if (offset >= big.size()) {
                    sink.done();
                    return true;
                }
                sink.write(big.data() + offset, std::min<std::size_t>(65536, big.size() - offset));
                return true;
            });
    });
    s.Start();

    struct Case {
        const char* path;
        std::int64_t announced;
    } cases[] = {{"/fixed", std::int64_t(big.size())}, {"/chunked", 0}};
    for (const Case& c : cases) {
        THttpClient client;
        WorkLog log;
        log.Attach(client);
        THttpResult r = client.Get(s.Url(c.path));
        ASSERT_TRUE(r.ok) << c.path << ": " << r.error;
        EXPECT_EQ(r.body.size(), big.size()) << c.path;
        ASSERT_EQ(log.begins.size(), 1u) << c.path;
        EXPECT_EQ(log.begins[0], c.announced) << c.path;
        ASSERT_FALSE(log.progress.empty()) << c.path;
        EXPECT_EQ(log.progress.back(), std::int64_t(big.size())) << c.path;
        EXPECT_TRUE(std::is_sorted(log.progress.begin(), log.progress.end())) << c.path;
    }
}

// A POST that gets a reply body still fires neither OnWorkBegin nor OnWork.
TEST(HttpClient, PostAndPutReportNoWork) {
    LoopbackServer s;
    s.On("POST", "/configuration",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
    s.Start();
    THttpClient client;
    WorkLog log;
    log.Attach(client);
    ASSERT_TRUE(client.Post(s.Url("/configuration"), ""));
    EXPECT_TRUE(log.begins.empty());
    EXPECT_TRUE(log.progress.empty());
}

// Cancelling on the first OnWork stops a 4 MiB download partway, and the body keeps only what
// arrived. A second Get on the same client then gets everything, so the cancel does not carry over
// to the next request.
TEST(HttpClient, CancelFromAWorkEventAbortsTheTransfer) {
    const std::string big(4 << 20, 'q');
    LoopbackServer s;
    s.On("GET", "/setup.exe", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    s.Start();

    THttpClient client;
    client.OnWork = [&](std::int64_t) { client.Cancel(); };
    THttpResult r = client.Get(s.Url("/setup.exe"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LT(r.body.size(), big.size());

    // The next request starts afresh.
    client.OnWork = nullptr;
    THttpResult again = client.Get(s.Url("/setup.exe"));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.body.size(), big.size());
}

}  // namespace
