// Writing many controllers' documents in stages: which controllers and which
// documents (skipping missing files, unchanged documents and documents with
// errors), the failure threshold, each row's state and the run's summary.
// No network here: TBulkWriteRun drives the exchanges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "registry/ZOREN_OBJECT.h"

// At most so many failures (Percent: that share of the controllers chosen, rounded down).
struct TFailureLimit {
    int Value = 10;
    bool Percent = true;
};
// "N" or "P%"; false for anything else (a negative number, a share above 100 %).
bool ParseFailureLimit(std::string_view text, TFailureLimit& limit);
// The failures a run of `chosen` controllers tolerates; one more stops it.
std::size_t AllowedFailures(const TFailureLimit& limit, std::size_t chosen);

enum class TBulkWriteState {
    Skipped,     // not sent: see the row's text
    Waiting,     // not started yet
    Writing,     // the exchange runs
    Accepted,    // the controller answered the success text
    Refused,     // the controller answered another text
    Failed,      // no reply: network fault, error status
    NotStarted,  // the run stopped (threshold, first stage, cancel) before it started
    Cancelled,   // cancelled while running
};

struct TBulkWriteItem {
    ZOREN_OBJECT Controller;
    std::string Document;  // the bytes to send
    bool Skip = false;
    std::string SkipText;    // 1251: why it is not sent
    bool HasErrors = false;  // skipped for the check's errors: sent once the engineer confirms
};

// For each controller: its mqtt.json, or a skip (no folder, no file, unreadable;
// with onlyChanged, equal to the last document the controller accepted; with
// errors by the check unless force).
std::vector<TBulkWriteItem> PrepareBulkWrite(const std::vector<ZOREN_OBJECT>& controllers, bool onlyChanged,
                                             bool force);
// The document of the newest write the controller accepted, by its history; false when there is none.
bool LastAcceptedDocument(const ZOREN_OBJECT& controller, std::string& document);
// For a rollback: puts back into each controller's mqtt.json the document it
// held before its last accepted write (the previous accepted write, or the read
// before it), kept in the history as a restore, and returns it to be written.
// Controllers without such a document are skipped with the reason.
std::vector<TBulkWriteItem> PrepareRollback(const std::vector<ZOREN_OBJECT>& controllers);

struct TBulkWriteRow {
    std::string Name;
    std::string Address;
    TBulkWriteState State = TBulkWriteState::Waiting;
    std::string Text;  // the reply as shown, the error, or why skipped (1251)
    double Seconds = 0;
};

// The rows of one run and its counts. Finished() keeps the threshold: once the
// failures exceed it, Stopped() is true and nothing new should start.
class TBulkWriteProgress {
public:
    TBulkWriteProgress(const std::vector<TBulkWriteItem>& items, const TFailureLimit& limit);

    const std::vector<TBulkWriteRow>& Rows() const { return rows_; }
    void Started(std::size_t row);
    // reply: the body when one came (ok), else error is the exchange's error text.
    void Finished(std::size_t row, bool replied, const std::string& reply, const std::string& error,
                  double seconds);
    // Rows still waiting become NotStarted, running ones Cancelled.
    void EndRest(bool cancelled);

    std::size_t Chosen() const { return chosen_; }  // rows to send
    std::size_t Allowed() const { return allowed_; }
    std::size_t Count(TBulkWriteState state) const;
    std::size_t FailureCount() const {
        return Count(TBulkWriteState::Refused) + Count(TBulkWriteState::Failed);
    }
    bool ThresholdExceeded() const { return FailureCount() > allowed_; }
    // Rows that failed (refused or no reply), for a retry.
    std::vector<std::size_t> FailedRows() const;

    std::string StateText(std::size_t row) const;
    std::string CountsText() const;   // "Записано N из M: ..." (1251)
    std::string SummaryText() const;  // the closing text, with why the run stopped (1251)
    void SetStopReason(std::string reason) { stopReason_ = std::move(reason); }
    // The rows as CSV (UTF-8 with a byte-order mark, ';'-separated, for spreadsheets).
    std::string Csv() const;

private:
    std::vector<TBulkWriteRow> rows_;
    std::size_t chosen_ = 0, allowed_ = 0;
    std::string stopReason_;
};

// The state text of a row as the window and the command line show it (1251).
std::string BulkWriteStateText(TBulkWriteState state);
