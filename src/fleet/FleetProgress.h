// The per-controller results of an operation over the whole register (reading
// every configuration, checking every connection): each row's state, the
// counts and the texts the progress window shows. No Qt, no network.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ZOREN_OBJECT;
class TFastIniFile;

enum class TFleetMode { Read, Check };

// Row states in the order the table sorts them.
enum class TFleetState { Failed, Cancelled, Connecting, Waiting, Done };

// How one exchange ended.
enum class TFleetVerdict {
    Success,      // a 2xx reply (stored, for a read)
    Refused,      // nothing listens at the address
    TimedOut,     // no connection within the connect time, or no byte for the stall time
    AuthRefused,  // 401: the login or password is wrong or missing
    Status,       // another error status
    Failed,       // any other fault: reset, bad address, a file that could not be written
    Cancelled,
};

struct TFleetOutcome {
    TFleetVerdict verdict = TFleetVerdict::Failed;
    std::string error;      // the single commands' text for the failure (error status line included)
    std::size_t bytes = 0;  // reply body size
    double seconds = 0;     // from the request's start to its end
    bool notDocument = false;  // a read stored a reply that is not a configuration document
};

struct TFleetRow {
    std::string name;
    std::string address;
    TFleetState state = TFleetState::Waiting;
    TFleetOutcome outcome;
};

class TFleetProgress {
public:
    TFleetProgress(TFleetMode mode, const std::vector<ZOREN_OBJECT>& controllers);

    TFleetMode Mode() const { return mode_; }
    const std::vector<TFleetRow>& Rows() const { return rows_; }

    void Started(std::size_t row);
    void Finished(std::size_t row, TFleetOutcome outcome);
    // Every row not yet finished becomes cancelled.
    void CancelRest();

    std::size_t Total() const { return rows_.size(); }
    std::size_t FinishedCount() const { return succeeded_ + notDocument_ + failed_ + cancelled_; }
    // Rows whose exchange ran to its end, whatever it gave: the share of the work done.
    std::size_t DoneCount() const { return succeeded_ + notDocument_ + failed_; }
    // Reads that stored a configuration document (a stored reply that is not one is counted apart).
    std::size_t Succeeded() const { return succeeded_; }
    std::size_t NotDocumentCount() const { return notDocument_; }
    std::size_t FailedCount() const { return failed_; }
    std::size_t CancelledCount() const { return cancelled_; }

    // The state column's text for a row.
    std::string StateText(std::size_t row) const;
    // "Выполнено N из M: ..." while running.
    std::string CountsText() const;
    // The closing line once every row is finished or cancelled.
    std::string SummaryText() const;

private:
    TFleetMode mode_;
    std::vector<TFleetRow> rows_;
    std::size_t succeeded_ = 0, notDocument_ = 0, failed_ = 0, cancelled_ = 0;
};

// A duration as shown: "менее 1 мс", "126 мс" under a second, else "12,35 с"
// (two decimals, a decimal comma).
std::string SecondsText(double seconds);

// Concurrent exchanges when the settings file says nothing (section "Fleet", key "MaxConnections").
inline constexpr int kFleetDefaultConnections = 8;
// The configured cap brought within 1..64: a controller's small web server and
// the engineer's network both suffer from hundreds of connections at once.
int FleetConnectionCap(int configured);
// The cap a settings file sets, brought within 1..64 (the default without a file or key).
int FleetConnectionsSetting(const TFastIniFile* ini);
