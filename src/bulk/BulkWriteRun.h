// A staged write of many controllers' documents on a worker thread of its own,
// through the whole-register engine: each exchange is the single write's PUT,
// each reply kept in the history. A first stage of N controllers, then either a
// pause until Continue() or, unattended, a stop when the first stage failed;
// once the failures exceed the threshold nothing new starts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bulk/BulkWrite.h"

class TFleetEngine;

struct TBulkWriteEvent {
    enum class Kind { Started, Finished, Paused };
    Kind What = Kind::Started;
    std::size_t Row = 0;
    bool Replied = false;  // Finished: a reply came (Reply), else Error
    std::string Reply, Error;
    double Seconds = 0;
};

class TBulkWriteRun final {
public:
    // Starts at once over the items not skipped, in order. firstStage 0: no
    // first stage. pauseAfterFirst: wait for Continue() or Cancel() after the
    // first stage; otherwise a failure in the first stage ends the run.
    TBulkWriteRun(std::vector<TBulkWriteItem> items, int maxConnections, std::size_t firstStage,
                  std::size_t allowedFailures, bool pauseAfterFirst);
    // Cancels and waits for the worker.
    ~TBulkWriteRun();
    TBulkWriteRun(const TBulkWriteRun&) = delete;
    TBulkWriteRun& operator=(const TBulkWriteRun&) = delete;

    // After a Paused event: the rest starts.
    void Continue();
    // Every running exchange ends at once; nothing new starts.
    void Cancel();
    std::vector<TBulkWriteEvent> TakeEvents();
    // Blocks until there are events or the worker is done; empty once done and drained.
    std::vector<TBulkWriteEvent> WaitEvents();
    bool Finished();
    void Wait();

    // Why the run ended early, once Finished(): the threshold, the first stage's failure, a cancel.
    bool StoppedByThreshold() const { return thresholdStop_; }
    bool StoppedByFirstStage() const { return firstStageStop_; }
    bool Cancelled() const { return cancelled_; }

private:
    void Work();
    void RunStage(const std::vector<std::size_t>& rows);
    void Push(TBulkWriteEvent event);
    // The history keeper: the replies are kept on a thread of their own, so a
    // slow disk never holds up the exchanges; the run ends once all are kept.
    void KeepHistory();
    struct Sent {
        std::size_t row;
        std::string reply;
    };

    std::vector<TBulkWriteItem> items_;
    int maxConnections_;
    std::size_t firstStage_, allowed_;
    bool pause_;
    std::size_t failures_ = 0, stageFailures_ = 0;
    std::atomic<bool> thresholdStop_ = false, firstStageStop_ = false, cancelled_ = false;
    bool continued_ = false;

    std::mutex engineMutex_;
    TFleetEngine* engine_ = nullptr;  // the running stage's, for Cancel()

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TBulkWriteEvent> events_;
    bool done_ = false;
    std::mutex historyMutex_;
    std::condition_variable historyChanged_;
    std::deque<Sent> toKeep_;
    bool sendingDone_ = false;
    std::thread keeper_;
    std::thread worker_;
};

// Rows of a finished run as the summary says why it stopped (1251); empty when it ran to its end.
std::string BulkWriteStopReason(const TBulkWriteRun& run, std::size_t allowed);
