// An operation over many controllers on a worker thread of its own: reads each
// configuration into its mqtt.json (through StoreReceivedConfiguration, as the
// single read does) or only checks the connection. The window takes the events
// with TakeEvents() from its own timer, so it never waits for the network.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fleet/FleetEngine.h"
#include "fleet/FleetProgress.h"
#include "registry/ZOREN_OBJECT.h"

struct TFleetEvent {
    std::size_t row = 0;
    bool finished = false;  // false: the exchange has started
    TFleetOutcome outcome;
};

// The verdict for a reply as the engine gave it.
TFleetVerdict ClassifyReply(const TFleetReply& reply);

class TFleetRun final {
public:
    // Starts at once; controllers are copied, so the register may be reloaded meanwhile.
    TFleetRun(TFleetMode mode, std::vector<ZOREN_OBJECT> controllers, int maxConnections);
    // Cancels and waits for the worker (which ends within a second of the cancel).
    ~TFleetRun();
    TFleetRun(const TFleetRun&) = delete;
    TFleetRun& operator=(const TFleetRun&) = delete;

    // Every exchange running ends at once, unstarted ones never start; files
    // already written stay, an interrupted read writes nothing.
    void Cancel();
    // The events since the last call, in order.
    std::vector<TFleetEvent> TakeEvents();
    // Blocks until there are events or the worker is done; empty only once it is
    // done and every event has been taken (a caller without an event loop).
    std::vector<TFleetEvent> WaitEvents();
    // True once the worker is done and every event has been taken.
    bool Finished();
    // Waits for the worker to end (tests, and the window's close).
    void Wait();

private:
    void Work();
    void Push(TFleetEvent event);

    TFleetMode mode_;
    std::vector<ZOREN_OBJECT> controllers_;
    TFleetEngine engine_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TFleetEvent> events_;
    bool done_ = false;
    std::thread worker_;
};
