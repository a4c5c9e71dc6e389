// Test helpers for the fleet: a simulated district on loopback, a register over
// it with folders in the test's own data home, and a run driven to its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FleetSimulator.h"
#include "SampleDocument.h"
#include "fleet/FleetRun.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT.h"

// Shortens the client's time-outs for one test, so silent controllers end quickly.
struct ShortTimeouts {
    long connect = THttpClient::DefaultConnectTimeoutSeconds;
    long stall = THttpClient::DefaultStallTimeoutSeconds;
    explicit ShortTimeouts(long seconds) {
        THttpClient::DefaultConnectTimeoutSeconds = seconds;
        THttpClient::DefaultStallTimeoutSeconds = seconds;
    }
    ~ShortTimeouts() {
        THttpClient::DefaultConnectTimeoutSeconds = connect;
        THttpClient::DefaultStallTimeoutSeconds = stall;
    }
};

inline FleetSimOptions District(int count) {
    FleetSimOptions o;
    o.count = count;
    o.document = std::string(kSampleDocument);
    return o;
}

// One register record per simulated controller, its folder under root.
inline std::vector<ZOREN_OBJECT> RegisterOf(const FleetSimulator& sim, const std::string& root) {
    std::vector<ZOREN_OBJECT> list;
    for (std::size_t i = 0; i < sim.Controllers().size(); ++i) {
        ZOREN_OBJECT c;
        c.Name = "C" + std::to_string(i + 1);
        c.Ip = "127.0.0.1:" + std::to_string(sim.Controllers()[i].port);
        c.Path = root + "/Objects/" + c.Name;
        list.push_back(c);
    }
    return list;
}

// Applies the run's events until it ends.
inline void Drain(TFleetRun& run, TFleetProgress& progress) {
    while (!run.Finished()) {
        for (TFleetEvent& e : run.TakeEvents()) {
            if (e.finished)
                progress.Finished(e.row, std::move(e.outcome));
            else
                progress.Started(e.row);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (TFleetEvent& e : run.TakeEvents())
        if (e.finished) progress.Finished(e.row, std::move(e.outcome));
}
