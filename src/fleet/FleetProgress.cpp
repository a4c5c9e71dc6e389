/*
 * Keeps one row per controller for a fleet read or check, moves each row from Waiting through
 * Connecting to a final Done, Failed or Cancelled state, and counts the outcomes. It also turns
 * the rows and counts into the window's texts. Started and Finished take the worker's reports. A
 * row reaches a final state only once, and each final state adds to exactly one counter, so
 * FinishedCount never exceeds Total. FleetConnectionsSetting reads the concurrency limit from the
 * settings file and clamps it.
 */
#include "fleet/FleetProgress.h"

#include <cstdio>

#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "storage/TFastIniFile.h"

// Negative input counts as zero. The two bounds match the rounding: 0.126 gives "126 мс" and
// 0.9994 still gives "999 мс". 0.9995 would round to 1000 ms, so it falls through and becomes
// "1,00 с".
std::string SecondsText(double seconds) {
    if (seconds < 0) seconds = 0;
    // Under a second the milliseconds say more; a local network answers in a few.
    if (seconds < 0.0005) return std::string("менее 1 мс"_w);
    if (seconds < 0.9995)
        return std::to_string(static_cast<int>(seconds * 1000 + 0.5)) + std::string(" мс"_w);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    std::string s(text);
    // snprintf writes a decimal point, which is swapped for the comma the window shows, so 2.5
    // becomes "2,50 с".
    if (auto dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s + std::string(" с"_w);
}

// Rows keep the order of the vector given, so a row index is also the controller's index there.
TFleetProgress::TFleetProgress(TFleetMode mode, const std::vector<ZOREN_OBJECT>& controllers) : mode_(mode) {
    rows_.reserve(controllers.size());
    for (const ZOREN_OBJECT& c : controllers) rows_.push_back({c.Name, c.Ip, TFleetState::Waiting, {}});
}

// A start report for a row that is not Waiting, or for an index out of range, is ignored.
void TFleetProgress::Started(std::size_t row) {
    if (row < rows_.size() && rows_[row].state == TFleetState::Waiting)
        rows_[row].state = TFleetState::Connecting;
}

void TFleetProgress::Finished(std::size_t row, TFleetOutcome outcome) {
    if (row >= rows_.size()) return;
    TFleetRow& r = rows_[row];
    // A row finishes once; a late report after a cancel changes nothing.
    if (r.state != TFleetState::Waiting && r.state != TFleetState::Connecting) return;
    r.outcome = std::move(outcome);
    switch (r.outcome.verdict) {
        case TFleetVerdict::Success:
            r.state = TFleetState::Done;
            // A stored reply that is not a configuration document counts under notDocument_
            // instead of succeeded_, so the two counters never overlap.
            ++(r.outcome.notDocument ? notDocument_ : succeeded_);
            break;
        case TFleetVerdict::Cancelled:
            r.state = TFleetState::Cancelled;
            ++cancelled_;
            break;
        // Every verdict other than Success and Cancelled counts as a failure.
        default:
            r.state = TFleetState::Failed;
            ++failed_;
            break;
    }
}

void TFleetProgress::CancelRest() {
    // Rows already in a final state fail Finished's guard, so only open rows are cancelled and
    // counted.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        TFleetOutcome cancelled;
        cancelled.verdict = TFleetVerdict::Cancelled;
        Finished(i, cancelled);
    }
}

std::string TFleetProgress::StateText(std::size_t row) const {
    if (row >= rows_.size()) return {};
    const TFleetRow& r = rows_[row];
    const TFleetOutcome& o = r.outcome;
    switch (r.state) {
        case TFleetState::Waiting:
            return std::string("ожидает"_w);
        case TFleetState::Connecting:
            return std::string("соединение ..."_w);
        case TFleetState::Cancelled:
            return std::string("отменено"_w);
        case TFleetState::Done:
            if (mode_ == TFleetMode::Check) return std::string("на связи, "_w) + SecondsText(o.seconds);
            return std::string("прочитано, "_w) + std::to_string(o.bytes) + std::string(" байт, "_w) +
                   SecondsText(o.seconds) + (o.notDocument ? ", " + std::string(kNotConfigurationDocument) : "");
        case TFleetState::Failed:
            break;
    }
    // In Read mode a failure shows the outcome's error text whatever the verdict; only Check mode
    // words each verdict.
    if (mode_ == TFleetMode::Read) return o.error;  // the same text the single read shows
    switch (o.verdict) {
        case TFleetVerdict::Refused:
            return std::string("соединение отклонено"_w);
        case TFleetVerdict::TimedOut:
            return std::string("нет ответа, "_w) + SecondsText(o.seconds);
        case TFleetVerdict::AuthRefused:
            return std::string("доступ запрещён (401), "_w) + SecondsText(o.seconds);
        case TFleetVerdict::Status:
            return std::string("ответ "_w) + o.error + ", " + SecondsText(o.seconds);
        default:
            return o.error;
    }
}

// Cancelled rows count as finished but are named nowhere else. For example, 10 rows with 6
// documents, 1 other reply and 2 failures give "Выполнено 9 из 10: успешно 6, не документ
// конфигурации 1, ошибок 2".
std::string TFleetProgress::CountsText() const {
    return std::string("Выполнено "_w) + std::to_string(FinishedCount()) + std::string(" из "_w) +
           std::to_string(Total()) + std::string(": успешно "_w) + std::to_string(succeeded_) +
           (notDocument_ > 0 ? std::string(", не документ конфигурации "_w) + std::to_string(notDocument_)
                             : std::string()) +
           std::string(", ошибок "_w) + std::to_string(failed_);
}

std::string TFleetProgress::SummaryText() const {
    std::string text;
    // The prefix and the closing count of cancelled rows both appear only when a row was
    // cancelled.
    if (cancelled_ > 0) text = std::string("Отменено. "_w);
    if (mode_ == TFleetMode::Read)
        text += std::string("Прочитано "_w) + std::to_string(succeeded_) + std::string(" из "_w) +
                std::to_string(Total()) +
                (notDocument_ > 0 ? std::string(", не документ конфигурации: "_w) + std::to_string(notDocument_)
                                  : std::string()) +
                std::string(", ошибок: "_w) + std::to_string(failed_);
    else
        text += std::string("На связи "_w) + std::to_string(succeeded_) + std::string(" из "_w) +
                std::to_string(Total()) + std::string(", с ошибкой: "_w) + std::to_string(failed_);
    if (cancelled_ > 0) text += std::string(", не выполнено: "_w) + std::to_string(cancelled_);
    return text;
}

// A value of 0 or below gives 1, 100 gives 64, and 8 stays 8.
int FleetConnectionCap(int configured) { return configured < 1 ? 1 : configured > 64 ? 64 : configured; }

// Without a file the default is used, and any value read still passes through the clamp.
int FleetConnectionsSetting(const TFastIniFile* ini) {
    return FleetConnectionCap(ini ? ini->ReadInteger("Fleet", "MaxConnections", kFleetDefaultConnections)
                                  : kFleetDefaultConnections);
}
