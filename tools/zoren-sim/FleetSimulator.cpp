/*
 * Simulates a district of controllers on loopback, served by one epoll thread. The constructor
 * gives each controller a fault and write behaviour by fixed shuffles. Start binds one socket per
 * controller, stamps each copy of the document with its number and port, and starts Serve. Serve
 * accepts, reads a full request, builds one reply, and sends it whole, slowly, or cut short with
 * RST, closing after each reply. Write runs on that thread and shares documents_ and the accepted
 * hook with callers through documentsMutex_. Stop wakes Serve through an eventfd and joins it.
 */
#include "FleetSimulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "exchange/ConfigExchange.h"
#include "json/TJSONValue.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

using Clock = std::chrono::steady_clock;
// Slow replies are paced by this tick, twenty per second, so slowRate / 20 bytes go out per tick.
constexpr auto kSlowTick = std::chrono::milliseconds(50);

// The state of one accepted socket. Each connection gets a single request and a single reply, then
// it is closed.
struct Connection {
    int fd = -1;
    std::size_t controller = 0;
    std::string in;
    std::string out;
    // The count of bytes of out already written to the socket.
    std::size_t sent = 0;
    // Set once a full request has arrived. Later input is ignored, including on silent controllers
    // that never reply.
    bool answered = false;
    bool resetAfter = false;  // close with RST once out is sent
    // A slow connection is written only on ticks, never on EPOLLOUT.
    bool slow = false;
};

// A refusing controller's port is bound but never listened on: connections to it are
// refused, and no other program can take the port while the district runs.
int Listen(int port, int& bound, bool refusing) {
    // Returns the socket, or -1 when socket, bind or listen fails, and writes the port actually
    // bound into bound.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Address reuse is skipped for a refusing port, so its bind claims the port plainly.
    if (!refusing) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (!refusing && ::listen(fd, 512) != 0)) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Reading back the name gives the real port when port 0 let the system choose it.
    bound = ntohs(addr.sin_port);
    return fd;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every reply carries "Connection: close", which matches the one-reply-per-connection rule of
// Serve.
std::string Reply(const std::string& statusLine, const std::string& type, const std::string& body,
                  const std::string& extra = {}) {
    return statusLine + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

}  // namespace

const char* SimFaultName(TSimFault fault) {
    switch (fault) {
        case TSimFault::None:
            return "ok";
        case TSimFault::Refused:
            return "refused";
        case TSimFault::Silent:
            return "silent";
        case TSimFault::Slow:
            return "slow";
        case TSimFault::Auth:
            return "auth";
        case TSimFault::Error:
            return "error";
        case TSimFault::Reset:
            return "reset";
    }
    return "ok";
}

FleetSimulator::FleetSimulator(FleetSimOptions options) : options_(std::move(options)) {
    std::vector<TSimFault> faults;
    // Faults are handed out in a fixed order, and the total is capped at count. With count 10,
    // refused 3 and silent 9, you get three refused and seven silent.
    auto add = [&](int n, TSimFault f) {
        for (int i = 0; i < n && static_cast<int>(faults.size()) < options_.count; ++i) faults.push_back(f);
    };
    add(options_.refused, TSimFault::Refused);
    add(options_.silent, TSimFault::Silent);
    add(options_.slow, TSimFault::Slow);
    add(options_.auth, TSimFault::Auth);
    add(options_.error, TSimFault::Error);
    add(options_.reset, TSimFault::Reset);
    // Controllers with no fault left over become None. A negative count gives an empty fleet.
    faults.resize(static_cast<std::size_t>(std::max(options_.count, 0)), TSimFault::None);
    // A fixed Fisher-Yates shuffle: the same district on every run and every machine.
    std::mt19937 random(20261212);
    // Each index i swaps with one below it chosen by the fixed seed, so fault placement is the
    // same on every run.
    for (std::size_t i = faults.size(); i > 1; --i) std::swap(faults[i - 1], faults[random() % i]);
    controllers_.resize(faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) controllers_[i].fault = faults[i];
    // Write behaviours go to reachable controllers, by a shuffle of their own.
    std::vector<std::size_t> healthy;
    for (std::size_t i = 0; i < controllers_.size(); ++i)
        if (controllers_[i].fault == TSimFault::None) healthy.push_back(i);
    std::mt19937 writes(20261213);
    for (std::size_t i = healthy.size(); i > 1; --i) std::swap(healthy[i - 1], healthy[writes() % i]);
    // writeRefused takes healthy controllers first and writeStale takes the next ones, so no
    // controller gets both. When the counts exceed the number of healthy controllers, they are cut
    // short.
    std::size_t k = 0;
    for (int n = 0; n < options_.writeRefused && k < healthy.size(); ++n) controllers_[healthy[k++]].refusesWrites = true;
    for (int n = 0; n < options_.writeStale && k < healthy.size(); ++n) controllers_[healthy[k++]].keepsOld = true;
}

std::string FleetSimulator::StoredDocument(std::size_t i) const {
    std::lock_guard<std::mutex> lock(documentsMutex_);
    return i < documents_.size() ? documents_[i] : std::string();
}

std::string FleetSimulator::RefusalText(std::size_t i) {
    return "configuration error: controller " + std::to_string(i + 1) + " is locked for writing\r\n";
}

FleetSimulator::~FleetSimulator() { Stop(); }

bool FleetSimulator::Start(std::string& error) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    stopEvent_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // All ones marks the stop event. Listener tags are controller indexes, and connection tags
    // carry kConnectionTag.
    ev.data.u64 = ~0ull;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, stopEvent_, &ev);

    const std::string& doc = options_.document;
    // The stamp goes in after the first '{'. With {"a":1}, controller 1 on port 8001 serves {, a
    // newline, "simulator": { "controller": 1, "port": 8001 }, then "a":1}.
    const std::size_t brace = doc.find('{');
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        FleetController& c = controllers_[i];
        // With basePort 0 each controller asks for port 0, and the error text then names port 0.
        const int wanted = options_.basePort == 0 ? 0 : options_.basePort + static_cast<int>(i);
        int fd = Listen(wanted, c.port, c.fault == TSimFault::Refused);
        if (fd < 0) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(wanted);
            // On failure every listener already opened is closed, and Start returns before any
            // thread is started.
            for (int l : listeners_)
                if (l >= 0) ::close(l);
            listeners_.clear();
            return false;
        }
        // Each controller's document names it, so a reply stored under the wrong controller shows.
        c.document = brace == std::string::npos
                         ? doc
                         : doc.substr(0, brace + 1) +
                               "\n  \"simulator\": { \"controller\": " + std::to_string(i + 1) +
                               ", \"port\": " + std::to_string(c.port) + " }," + doc.substr(brace + 1);
        // A refusing controller stays out of epoll. It only holds its port, so no connection is
        // ever accepted on it.
        if (c.fault != TSimFault::Refused) {
            ev.events = EPOLLIN;
            ev.data.u64 = i;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
        }
        listeners_.push_back(fd);
    }
    {
        std::lock_guard<std::mutex> lock(documentsMutex_);
        documents_.clear();
        // documents_ starts from the stamped copies, so StoredDocument(i) equals
        // Controllers()[i].document until a write is kept.
        for (const FleetController& c : controllers_) documents_.push_back(c.document);
    }
    // The thread starts after all sockets and documents are ready, so Serve never sees a
    // half-built fleet.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void FleetSimulator::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(stopEvent_, &one, sizeof one);
        thread_.join();
    }
    for (int l : listeners_)
        if (l >= 0) ::close(l);
    listeners_.clear();
    if (epoll_ >= 0) ::close(epoll_);
    if (stopEvent_ >= 0) ::close(stopEvent_);
    // Resetting to -1 lets Stop run again, from the destructor, without closing a descriptor
    // twice.
    epoll_ = stopEvent_ = -1;
}

std::string FleetSimulator::Write(std::size_t i, const std::string& body) {
    // Every PUT that reaches here is counted, including refused and malformed ones.
    ++writes_;
    const FleetController& ctl = controllers_[i];
    // A refusing controller answers before parsing, so even invalid JSON gets the refusal text.
    if (ctl.refusesWrites) return RefusalText(i);
    TJSONStream stream(body);
    TJSONValue root;
    try {
        root.LoadFromStream(stream, "");
    } catch (const std::exception& e) {
        return std::string("configuration error: ") + e.what() + "\r\n";
    }
    // Same trailing-data rule as a single controller: only bytes at or below a space may follow
    // the value.
    for (std::int64_t pos = stream.Position(); pos < stream.Size(); ++pos)
        if (static_cast<unsigned char>(body[std::size_t(pos)]) > ' ')
            return "configuration error: unexpected data at pos " + std::to_string(pos) + "\r\n";
    // A keepsOld controller still returns the acceptance text, but stores nothing and skips the
    // hook.
    if (!ctl.keepsOld) {
        std::function<void(std::size_t, const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(documentsMutex_);
            documents_[i] = body;
            hook = acceptedHook_;
        }
        // The hook is copied under the lock and called outside it. A hook may then call
        // StoredDocument without deadlocking on the non-recursive mutex.
        if (hook) hook(i, body);
    }
    return std::string(kConfigurationAccepted);
}

void FleetSimulator::SetAcceptedHook(std::function<void(std::size_t, const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(documentsMutex_);
    acceptedHook_ = std::move(hook);
}

void FleetSimulator::Serve() {
    // Connections are keyed by fd + the high bit, listeners by their controller number.
    constexpr std::uint64_t kConnectionTag = 1ull << 62;
    // An ordered map keyed by fd. Closing a connection erases it, so any event still pending for
    // that fd is skipped.
    std::map<int, Connection> connections;
    std::vector<epoll_event> events(256);
    // One twentieth of the rate per 50 ms tick, at least one byte. With slowRate 2000, 100 bytes
    // leave per tick.
    const std::size_t slowChunk = static_cast<std::size_t>(std::max(1L, options_.slowRate / 20));
    const std::string expectedAuth = "Basic " + Base64Encode(options_.login + ":" + options_.password);
    auto nextTick = Clock::now() + kSlowTick;

    // reset sets linger to zero, so close sends RST in place of a normal FIN.
    auto close = [&](int fd, bool reset) {
        if (reset) {
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        ::close(fd);
        connections.erase(fd);
    };
    // Sends what is due; a slow connection only one chunk per tick.
    auto flush = [&](Connection& c, bool tick) {
        if (c.slow && !tick) return true;
        // A slow connection gets at most one chunk past what it has sent. Others try the whole
        // rest.
        const std::size_t limit = c.slow ? std::min(c.out.size(), c.sent + slowChunk) : c.out.size();
        while (c.sent < limit) {
            ssize_t n = ::send(c.fd, c.out.data() + c.sent, limit - c.sent, MSG_NOSIGNAL);
            // On EAGAIN the connection stays open and true is returned. Any other send error
            // closes it and returns false.
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? true : (close(c.fd, false), false);
            c.sent += static_cast<std::size_t>(n);
        }
        // true means the connection is still open with bytes pending. false means it was closed
        // and c may no longer be used.
        if (c.sent < c.out.size()) return true;
        if (!c.resetAfter) ++served_;
        // Only replies sent in full and closed normally count as served; reset replies are not
        // counted.
        close(c.fd, c.resetAfter);
        return false;
    };
    auto answer = [&](Connection& c) {
        const std::size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) return;
        const std::string head = Lower(c.in.substr(0, end));
        std::size_t length = 0;
        // 17 is the length of "\r\ncontent-length:", so strtoul starts at the value. A missing
        // header means an empty body.
        if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
        // Waits until the head and the full body have arrived. A shorter buffer returns to collect
        // more on later reads.
        if (c.in.size() < end + 4 + length) return;
        c.answered = true;
        const FleetController& ctl = controllers_[c.controller];
        // answered is already set, so later input is dropped. The socket stays open until the
        // client closes it.
        if (ctl.fault == TSimFault::Silent) return;  // reads on, never answers
        std::string auth;
        if (auto at = head.find("\r\nauthorization:"); at != std::string::npos) {
            // The lower-case copy finds the header; the value is compared as sent.
            auth = c.in.substr(at + 16, head.find("\r\n", at + 16) - at - 16);
            auth.erase(0, auth.find_first_not_of(' '));
        }
        // Only the request line is matched, with a space after the path, so a path like
        // /configuration/x gets 404.
        const bool put = head.rfind("put /configuration ", 0) == 0;
        if (head.rfind("post /configuration ", 0) != 0 && !put)
            c.out = Reply("HTTP/1.1 404 Not Found", "text/plain", "not found\r\n");
        else if (ctl.fault == TSimFault::Auth && auth != expectedAuth)
            c.out = Reply("HTTP/1.1 401 Unauthorized", "text/plain", "unauthorized\r\n",
                          "WWW-Authenticate: Basic realm=\"ZOREN-RF\"\r\n");
        else if (ctl.fault == TSimFault::Error)
            c.out = Reply("HTTP/1.1 500 Internal Server Error", "text/plain", "internal error\r\n");
        else if (put)
            c.out = Reply("HTTP/1.1 200 OK", "text/plain", Write(c.controller, c.in.substr(end + 4, length)));
        else
            c.out = Reply("HTTP/1.1 200 OK", "application/json", StoredDocument(c.controller));
        if (ctl.fault == TSimFault::Reset) {
            // Removes half the reply or half of the document, whichever is smaller. A 300-byte
            // reply with a 200-byte document sends 200 bytes, then RST.
            c.out.resize(c.out.size() - std::min(c.out.size() / 2, ctl.document.size() / 2));
            c.resetAfter = true;
        }
        c.slow = ctl.fault == TSimFault::Slow;
        // A slow reply goes out on the ticks alone; waiting for EPOLLOUT would spin.
        if (flush(c, false) && !c.slow) {
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLOUT;
            ev.data.u64 = kConnectionTag | static_cast<std::uint64_t>(c.fd);
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
        }
    };

    for (;;) {
        // The 20 ms timeout wakes the loop with no events, so slow ticks keep running on an idle
        // district.
        const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 20);
        for (int k = 0; k < n; ++k) {
            const std::uint64_t tag = events[static_cast<std::size_t>(k)].data.u64;
            // The stop tag is checked first, because all ones also has kConnectionTag set.
            if (tag == ~0ull) {
                for (auto& [fd, c] : connections) ::close(fd);
                return;
            }
            if (!(tag & kConnectionTag)) {
                // Accepts until EAGAIN, since one readiness event may cover several waiting
                // clients.
                const int listener = listeners_[tag];
                for (;;) {
                    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) break;
                    Connection& c = connections[fd];
                    c.fd = fd;
                    c.controller = tag;
                    epoll_event ev{};
                    ev.events = EPOLLIN;
                    ev.data.u64 = kConnectionTag | static_cast<std::uint64_t>(fd);
                    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
                }
                continue;
            }
            const int fd = static_cast<int>(tag & ~kConnectionTag);
            auto it = connections.find(fd);
            if (it == connections.end()) continue;
            Connection& c = it->second;
            if (events[static_cast<std::size_t>(k)].events & EPOLLIN) {
                char buffer[4096];
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                // A zero read means the peer closed, and any error other than EAGAIN closes the
                // socket too.
                if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
                    close(fd, false);
                    continue;
                }
                // Bytes after the request has been answered are read and dropped.
                if (got > 0 && !c.answered) {
                    c.in.append(buffer, static_cast<std::size_t>(got));
                    answer(c);
                    continue;
                }
            }
            // Only a connection with a reply pending is flushed when writable.
            if ((events[static_cast<std::size_t>(k)].events & EPOLLOUT) && !c.out.empty()) flush(c, false);
        }
        if (Clock::now() >= nextTick) {
            nextTick = Clock::now() + kSlowTick;
            std::vector<int> slow;
            for (auto& [fd, c] : connections)
                if (c.slow && !c.out.empty()) slow.push_back(fd);
            // The fds are gathered first because flush can erase from connections while the map is
            // walked.
            for (int fd : slow) flush(connections[fd], true);
        }
    }
}
