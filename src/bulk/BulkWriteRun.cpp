/*
 * Runs a staged write of controllers' documents. The constructor starts a worker thread, which
 * splits the items not skipped into a first stage and the rest, and a keeper thread, which records
 * each reply in the history. The worker drives one TFleetEngine per stage and turns its callbacks
 * into events that callers drain with TakeEvents or WaitEvents. Replies reach the keeper through
 * toKeep_ under historyMutex_. The worker joins the keeper before it sets done_, so a finished run
 * has every reply already kept.
 */
#include "bulk/BulkWriteRun.h"

#include "exchange/ConfigExchange.h"
#include "fleet/FleetEngine.h"
#include "platform/Cp1251.h"

TBulkWriteRun::TBulkWriteRun(std::vector<TBulkWriteItem> items, int maxConnections, std::size_t firstStage,
                             std::size_t allowedFailures, bool pauseAfterFirst)
    : items_(std::move(items)),
      maxConnections_(maxConnections),
      firstStage_(firstStage),
      allowed_(allowedFailures),
      pause_(pauseAfterFirst) {
    // The keeper starts first because Work joins it at its end.
    keeper_ = std::thread([this] { KeepHistory(); });
    worker_ = std::thread([this] { Work(); });
}

TBulkWriteRun::~TBulkWriteRun() {
    // Cancel comes before the join, so a worker held at the pause or inside a stage ends instead
    // of blocking the destructor.
    Cancel();
    Wait();
}

void TBulkWriteRun::Work() {
    std::vector<std::size_t> first, rest;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].Skip) continue;
        (first.size() < firstStage_ ? first : rest).push_back(i);
    }
    if (!first.empty()) {
        RunStage(first);
        if (!cancelled_ && !thresholdStop_ && !rest.empty()) {
            if (pause_) {
                Push({TBulkWriteEvent::Kind::Paused});
                std::unique_lock<std::mutex> lock(mutex_);
                // Continue or Cancel ends this wait. Both notify under mutex_, so the wakeup
                // cannot slip in between the predicate check and the sleep.
                changed_.wait(lock, [this] { return continued_ || cancelled_; });
            } else if (stageFailures_ > 0) {
                // When unattended, any failure in the first stage stops the run before the rest,
                // even one within the threshold.
                firstStageStop_ = true;
            }
        }
    }
    if (!cancelled_ && !thresholdStop_ && !firstStageStop_ && !rest.empty()) RunStage(rest);
    {
        std::lock_guard<std::mutex> lock(historyMutex_);
        // The keeper drains what is still queued and then returns, since nothing more will be
        // pushed.
        sendingDone_ = true;
        historyChanged_.notify_all();
    }
    keeper_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // done_ is set only after the keeper has joined, so the end of WaitEvents also means the
    // history is written.
    done_ = true;
    changed_.notify_all();
}

void TBulkWriteRun::RunStage(const std::vector<std::size_t>& rows) {
    std::vector<TFleetRequest> requests;
    requests.reserve(rows.size());
    for (std::size_t row : rows) {
        const ZOREN_OBJECT& c = items_[row].Controller;
        TFleetRequest r{ConfigurationUrl(c.Ip), c.Login, c.Password};
        r.write = true;
        r.body = items_[row].Document;
        requests.push_back(std::move(r));
    }
    TFleetEngine engine;
    engine.MaxConnections = maxConnections_;
    // stageFailures_ counts per stage, while failures_ spans the whole run so the threshold covers
    // both stages.
    stageFailures_ = 0;
    // Engine index k points into requests and is mapped back to the item row through rows[k]. The
    // by-reference captures are valid only while Run executes.
    engine.OnStart = [&](std::size_t k) { Push({TBulkWriteEvent::Kind::Started, rows[k]}); };
    engine.OnFinish = [&](std::size_t k, TFleetReply& reply) {
        const std::size_t row = rows[k];
        TBulkWriteEvent e{TBulkWriteEvent::Kind::Finished, row};
        e.Seconds = reply.seconds;
        if (reply.result.cancelled) return;  // the cancel reports the row
        e.Replied = bool(reply.result);
        if (e.Replied) {
            e.Reply = std::move(reply.result.body);
            std::lock_guard<std::mutex> lock(historyMutex_);
            toKeep_.push_back({row, e.Reply});
            historyChanged_.notify_all();
        } else {
            e.Error = reply.result.error;
        }
        if (!e.Replied || !IsConfigurationAccepted(e.Reply)) {
            ++stageFailures_;
            // A reply the controller did not accept counts like no reply. Example: with allowed_
            // 2, the third failure makes failures_ 3 > 2 and stops new starts.
            if (++failures_ > allowed_) {
                thresholdStop_ = true;
                engine.StopStarting();
            }
        }
        Push(std::move(e));
    };
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        // Checking under engineMutex_ means a Cancel either finds engine_ set and cancels it, or
        // comes first and this stage never starts.
        if (cancelled_) return;
        engine_ = &engine;
    }
    if (!engine.Run(requests)) {
        // When Run itself fails, every row of the stage gets a Finished event with an error and no
        // reply.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            TBulkWriteEvent e{TBulkWriteEvent::Kind::Finished, rows[k]};
            e.Error = "libcurl";
            Push(std::move(e));
        }
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    // Cleared before engine leaves scope, so Cancel never reaches a destroyed engine.
    engine_ = nullptr;
}

void TBulkWriteRun::KeepHistory() {
    for (;;) {
        Sent sent;
        {
            std::unique_lock<std::mutex> lock(historyMutex_);
            historyChanged_.wait(lock, [this] { return sendingDone_ || !toKeep_.empty(); });
            // Returns only once sending is done and the queue is empty; queued replies are always
            // written first.
            if (toKeep_.empty()) return;
            // The entry is moved out so the history write below runs without the lock, and
            // OnFinish is never held up by it.
            sent = std::move(toKeep_.front());
            toKeep_.pop_front();
        }
        // As the single write keeps it: the document sent and the controller's reply.
        NoteSentConfiguration(items_[sent.row].Controller, items_[sent.row].Document, sent.reply);
    }
}

void TBulkWriteRun::Continue() {
    std::lock_guard<std::mutex> lock(mutex_);
    continued_ = true;
    changed_.notify_all();
}

void TBulkWriteRun::Cancel() {
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        cancelled_ = true;
        if (engine_) engine_->Cancel();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

void TBulkWriteRun::Push(TBulkWriteEvent event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
}

std::vector<TBulkWriteEvent> TBulkWriteRun::TakeEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TBulkWriteEvent> taken;
    // Swapping hands over every pending event and leaves the queue empty in one step.
    taken.swap(events_);
    return taken;
}

std::vector<TBulkWriteEvent> TBulkWriteRun::WaitEvents() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The result is empty only when the worker is done and nothing is left to take.
    changed_.wait(lock, [this] { return done_ || !events_.empty(); });
    std::vector<TBulkWriteEvent> taken;
    taken.swap(events_);
    return taken;
}

bool TBulkWriteRun::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A done run with undrained events is not reported finished yet.
    return done_ && events_.empty();
}

void TBulkWriteRun::Wait() {
    // The joinable check lets Wait be called by the caller and again by the destructor.
    if (worker_.joinable()) worker_.join();
}

std::string BulkWriteStopReason(const TBulkWriteRun& run, std::size_t allowed) {
    // Order of precedence: a cancel is reported over the threshold, and the threshold over the
    // first stage.
    if (run.Cancelled()) return std::string("Отменено"_w);
    if (run.StoppedByThreshold())
        return std::string("Остановлено: отказов больше порога ("_w) + std::to_string(allowed) + ")";
    if (run.StoppedByFirstStage()) return std::string("Остановлено: первый этап не прошёл"_w);
    return {};
}
