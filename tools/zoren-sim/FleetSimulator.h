// A district of controllers on loopback: N listening ports served by one epoll
// thread, each controller answering POST "/configuration" with a document of its
// own, or showing one fault: refusing connections, accepting and never answering,
// answering slowly, asking for credentials, answering an error status, or
// resetting the connection in the middle of the body. A PUT "/configuration"
// is checked and stored as a single controller does; some controllers refuse
// every write with a reply of their own, some accept and keep the old document.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

enum class TSimFault { None, Refused, Silent, Slow, Auth, Error, Reset };

// "ok", "refused", "silent", "slow", "auth", "error", "reset".
const char* SimFaultName(TSimFault fault);

struct FleetSimOptions {
    int count = 0;
    int basePort = 0;      // controller i listens on basePort + i; 0: ports of the system's choice
    std::string document;  // the document each controller serves, marked with its number
    // How many controllers show each fault; they are spread over the fleet by a fixed shuffle.
    int refused = 0, silent = 0, slow = 0, auth = 0, error = 0, reset = 0;
    long slowRate = 2000;                             // bytes per second of a slow controller
    std::string login = "admin", password = "admin";  // asked by the "auth" controllers
    // Among the controllers without a fault: how many refuse every write with a
    // reply text of their own, and how many answer the success text and keep the old document.
    int writeRefused = 0, writeStale = 0;
};

struct FleetController {
    int port = 0;
    TSimFault fault = TSimFault::None;
    std::string document;  // the exact bytes it serves at the start
    bool refusesWrites = false;
    bool keepsOld = false;
};

class FleetSimulator final {
public:
    explicit FleetSimulator(FleetSimOptions options);
    ~FleetSimulator();
    FleetSimulator(const FleetSimulator&) = delete;
    FleetSimulator& operator=(const FleetSimulator&) = delete;

    // Binds every port and starts serving; false with an error text when a port cannot be had.
    bool Start(std::string& error);
    void Stop();
    const std::vector<FleetController>& Controllers() const { return controllers_; }
    // Replies completed (whole body sent) since the start.
    std::size_t Served() const { return served_; }
    // The document controller i serves now (changed by accepted writes).
    std::string StoredDocument(std::size_t i) const;
    // PUTs answered since the start.
    std::size_t Writes() const { return writes_; }
    // The reply of a controller that refuses writes.
    static std::string RefusalText(std::size_t i);
    // Called on the serving thread with a controller's index and the document it
    // now serves, after each accepted write that it keeps (so it can publish it).
    void SetAcceptedHook(std::function<void(std::size_t, const std::string&)> hook);

private:
    void Serve();
    // The reply to a PUT of body to controller i; stores it when accepted.
    std::string Write(std::size_t i, const std::string& body);

    FleetSimOptions options_;
    std::vector<FleetController> controllers_;
    std::vector<int> listeners_;  // one per controller, -1 for a refusing one
    int epoll_ = -1;
    int stopEvent_ = -1;
    std::atomic<std::size_t> served_ = 0;
    std::atomic<std::size_t> writes_ = 0;
    mutable std::mutex documentsMutex_;
    std::vector<std::string> documents_;  // what each serves now
    std::function<void(std::size_t, const std::string&)> acceptedHook_;  // under documentsMutex_
    std::thread thread_;
};
