/*
 * Prepares the items of a staged write or a rollback from each controller's file and history, then
 * tracks the run row by row in TBulkWriteProgress. Row i is item i. Skipped items become Skipped
 * rows and do not count as chosen. The failure allowance is fixed at construction from the chosen
 * count. The run reports each row through Started and Finished and closes with EndRest. Counts,
 * the threshold test, the summary and the CSV are all derived from the row states.
 */
#include "bulk/BulkWrite.h"

#include <algorithm>

#include "check/ConfigChecker.h"
#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

// Strips one trailing '%' and then accepts only 1 to 9 ASCII digits, so signs, spaces and an empty
// text fail. Nine digits keep n below the int range. "15%" gives 15 percent, "150" gives 150
// failures, and "150%" is refused. On false, limit is left untouched.
bool ParseFailureLimit(std::string_view text, TFailureLimit& limit) {
    const bool percent = text.ends_with('%');
    if (percent) text.remove_suffix(1);
    if (text.empty() || text.size() > 9) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (percent && n > 100) return false;
    limit.Value = n;
    limit.Percent = percent;
    return true;
}

// Integer division rounds down: 10 % of 25 chosen is 250 / 100 = 2, so the third failure exceeds
// the limit, since ThresholdExceeded tests FailureCount() > allowed.
std::size_t AllowedFailures(const TFailureLimit& limit, std::size_t chosen) {
    if (!limit.Percent) return std::size_t(limit.Value);
    return chosen * std::size_t(limit.Value) / 100;
}

// Takes the first accepted write in the order Versions() gives. If that document cannot be read,
// the result is false and older versions are not tried.
bool LastAcceptedDocument(const ZOREN_OBJECT& controller, std::string& document) {
    const TConfigHistory history(controller.Path);
    for (const THistoryVersion& v : history.Versions()) {
        if (v.Source != THistorySource::Write || !v.Accepted) continue;
        std::string error;
        return history.ReadDocument(v, document, error);
    }
    return false;
}

namespace {

// A skipped item leaves Document empty.
TBulkWriteItem Skipped(const ZOREN_OBJECT& c, std::string text) {
    TBulkWriteItem item;
    item.Controller = c;
    item.Skip = true;
    item.SkipText = std::move(text);
    return item;
}

}  // namespace

std::vector<TBulkWriteItem> PrepareBulkWrite(const std::vector<ZOREN_OBJECT>& controllers, bool onlyChanged,
                                             bool force) {
    std::vector<TBulkWriteItem> items;
    items.reserve(controllers.size());
    for (const ZOREN_OBJECT& c : controllers) {
        std::string error;
        if (!CheckConfigurationFolder(c, error)) {
            items.push_back(Skipped(c, error));
            continue;
        }
        const std::string file = ConfigurationFile(c.Path);
        if (!fs1251::FileExists(file)) {
            items.push_back(Skipped(c, std::string("Нет файла: "_w) + file));
            continue;
        }
        TBulkWriteItem item;
        item.Controller = c;
        if (!fs1251::ReadWholeFile(file, item.Document, error)) {
            items.push_back(Skipped(c, file + ": " + error));
            continue;
        }
        std::string accepted;
        // The comparison is byte for byte. A controller with no accepted write is never skipped as
        // unchanged. When this skip applies, the check below does not run.
        if (onlyChanged && LastAcceptedDocument(c, accepted) && accepted == item.Document) {
            item.Skip = true;
            item.SkipText = std::string("не менялась с последней записи"_w);
        } else if (!force) {
            const std::vector<TFinding> findings = CheckConfigurationDocument(item.Document);
            if (HasErrors(findings)) {
                item.Skip = true;
                item.HasErrors = true;
                // Only the first error is quoted, and its trailing line breaks are removed so the
                // reason stays on one line in its cell.
                item.SkipText = std::string("ошибки в документе: "_w) + FirstErrorsText(findings, 1);
                while (!item.SkipText.empty() &&
                       (item.SkipText.back() == '\n' || item.SkipText.back() == '\r'))
                    item.SkipText.pop_back();
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Unlike PrepareBulkWrite, this writes to disk while preparing: each controller that gets an item
// has its mqtt.json already restored.
std::vector<TBulkWriteItem> PrepareRollback(const std::vector<ZOREN_OBJECT>& controllers) {
    std::vector<TBulkWriteItem> items;
    for (const ZOREN_OBJECT& c : controllers) {
        std::string error;
        if (!CheckConfigurationFolder(c, error)) {
            items.push_back(Skipped(c, error));
            continue;
        }
        const TConfigHistory history(c.Path);
        const std::vector<THistoryVersion> versions = history.Versions();
        // The newest accepted write, then what the controller held before it: the
        // newest older accepted write or read of other bytes (the same document
        // written twice is one state of the controller).
        std::size_t last = versions.size();
        // Stops at the first accepted write. Example: versions [accepted write of B, read of B,
        // accepted write of A] give last = 0 and now = B. At i = 1 the read equals now and is
        // passed over; at i = 2, A differs, so before = 2 and then = A.
        for (std::size_t i = 0; i < versions.size() && last == versions.size(); ++i)
            if (versions[i].Source == THistorySource::Write && versions[i].Accepted) last = i;
        std::string now, then;
        // With no accepted write, last equals the size, the read is not attempted and the
        // controller is skipped below.
        if (last < versions.size() && !history.ReadDocument(versions[last], now, error)) {
            items.push_back(Skipped(c, error));
            continue;
        }
        std::size_t before = versions.size();
        for (std::size_t i = last + 1; i < versions.size() && before == versions.size(); ++i) {
            const bool held = (versions[i].Source == THistorySource::Write && versions[i].Accepted) ||
                              versions[i].Source == THistorySource::Read;
            // A version that cannot be read is passed over, and its error is not reported.
            if (held && history.ReadDocument(versions[i], then, error) && then != now) before = i;
        }
        if (last == versions.size() || before == versions.size()) {
            items.push_back(Skipped(c, std::string("нет прежней принятой конфигурации"_w)));
            continue;
        }
        // If the restore fails, the controller is skipped with the restore's error and nothing is
        // sent.
        if (!RestoreConfigurationVersion(c, versions[before], error)) {
            items.push_back(Skipped(c, error));
            continue;
        }
        TBulkWriteItem item;
        item.Controller = c;
        item.Document = std::move(then);
        items.push_back(std::move(item));
    }
    return items;
}

// A value outside the listed cases yields an empty string.
std::string BulkWriteStateText(TBulkWriteState state) {
    switch (state) {
        case TBulkWriteState::Skipped:
            return std::string("пропущен"_w);
        case TBulkWriteState::Waiting:
            return std::string("ожидает"_w);
        case TBulkWriteState::Writing:
            return std::string("запись ..."_w);
        case TBulkWriteState::Accepted:
            return std::string("принята"_w);
        case TBulkWriteState::Refused:
            return std::string("не принята"_w);
        case TBulkWriteState::Failed:
            return std::string("ошибка"_w);
        case TBulkWriteState::NotStarted:
            return std::string("не начата"_w);
        case TBulkWriteState::Cancelled:
            return std::string("отменена"_w);
    }
    return {};
}

// Non-skipped rows keep the default Waiting state and are counted in chosen_.
TBulkWriteProgress::TBulkWriteProgress(const std::vector<TBulkWriteItem>& items, const TFailureLimit& limit) {
    rows_.reserve(items.size());
    for (const TBulkWriteItem& item : items) {
        TBulkWriteRow row;
        row.Name = item.Controller.Name;
        row.Address = item.Controller.Ip;
        if (item.Skip) {
            row.State = TBulkWriteState::Skipped;
            row.Text = item.SkipText;
        } else {
            ++chosen_;
        }
        rows_.push_back(std::move(row));
    }
    allowed_ = AllowedFailures(limit, chosen_);
}

// An out-of-range row is ignored, here and in Finished.
void TBulkWriteProgress::Started(std::size_t row) {
    if (row < rows_.size()) rows_[row].State = TBulkWriteState::Writing;
}

void TBulkWriteProgress::Finished(std::size_t row, bool replied, const std::string& reply,
                                  const std::string& error, double seconds) {
    if (row >= rows_.size()) return;
    TBulkWriteRow& r = rows_[row];
    r.Seconds = seconds;
    // Seconds is stored even when no reply came; such a row shows the exchange's error.
    if (!replied) {
        r.State = TBulkWriteState::Failed;
        r.Text = error;
        return;
    }
    // The verdict comes from the reply body, and the row shows it as WriteVerdictText renders it.
    r.State = IsConfigurationAccepted(reply) ? TBulkWriteState::Accepted : TBulkWriteState::Refused;
    r.Text = WriteVerdictText(reply);
}

// Skipped and finished rows are left as they are. Waiting rows always become NotStarted. Writing
// rows become Cancelled only on a cancel.
void TBulkWriteProgress::EndRest(bool cancelled) {
    for (TBulkWriteRow& r : rows_) {
        if (r.State == TBulkWriteState::Waiting) r.State = TBulkWriteState::NotStarted;
        if (r.State == TBulkWriteState::Writing)
            r.State = cancelled ? TBulkWriteState::Cancelled : TBulkWriteState::NotStarted;
    }
}

std::size_t TBulkWriteProgress::Count(TBulkWriteState state) const {
    return std::size_t(
        std::count_if(rows_.begin(), rows_.end(), [&](const TBulkWriteRow& r) { return r.State == state; }));
}

std::vector<std::size_t> TBulkWriteProgress::FailedRows() const {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].State == TBulkWriteState::Refused || rows_[i].State == TBulkWriteState::Failed)
            rows.push_back(i);
    return rows;
}

// row must be below Rows().size(); it is not checked here.
std::string TBulkWriteProgress::StateText(std::size_t row) const {
    return BulkWriteStateText(rows_[row].State);
}

std::string TBulkWriteProgress::CountsText() const {
    // Done means finished either way. Example: 10 chosen, 6 accepted, 1 refused and 1 failed give
    // "Записано 8 из 10: принято 6, не принято 1, ошибок 1".
    const std::size_t done = Count(TBulkWriteState::Accepted) + FailureCount();
    return std::string("Записано "_w) + std::to_string(done) + std::string(" из "_w) +
           std::to_string(chosen_) + std::string(": принято "_w) +
           std::to_string(Count(TBulkWriteState::Accepted)) + std::string(", не принято "_w) +
           std::to_string(Count(TBulkWriteState::Refused)) + std::string(", ошибок "_w) +
           std::to_string(Count(TBulkWriteState::Failed));
}

std::string TBulkWriteProgress::SummaryText() const {
    std::string text;
    // A stop reason, when one is set, leads the text, followed by ". ".
    if (!stopReason_.empty()) text = stopReason_ + ". ";
    text += std::string("Принято "_w) + std::to_string(Count(TBulkWriteState::Accepted)) +
            std::string(" из "_w) + std::to_string(chosen_) + std::string(", не принято: "_w) +
            std::to_string(Count(TBulkWriteState::Refused)) + std::string(", ошибок: "_w) +
            std::to_string(Count(TBulkWriteState::Failed));
    // The not-written and skipped parts are added only when they are nonzero.
    const std::size_t notDone = Count(TBulkWriteState::NotStarted) + Count(TBulkWriteState::Cancelled);
    if (notDone) text += std::string(", не записано: "_w) + std::to_string(notDone);
    if (const std::size_t skipped = Count(TBulkWriteState::Skipped))
        text += std::string(", пропущено: "_w) + std::to_string(skipped);
    return text;
}

namespace {
// A reply's own final line break is no part of the cell.
std::string CsvField(std::string text1251) {
    while (!text1251.empty() && (text1251.back() == '\n' || text1251.back() == '\r')) text1251.pop_back();
    // Converted to UTF-8 before quoting. A field without ';', '"', CR or LF goes out bare; any
    // other field is wrapped in quotes with inner quotes doubled, so a"b becomes "a""b".
    std::string s = Cp1251ToUtf8(text1251);
    if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
}  // namespace

std::string TBulkWriteProgress::Csv() const {
    std::string out = "\xEF\xBB\xBF";
    // The header and every row end in CR LF.
    out += Cp1251ToUtf8("Контроллер;Адрес;Состояние;Ответ контроллера\r\n"_w);
    // Every row is listed, skipped ones included, with the same state text the window shows.
    for (const TBulkWriteRow& r : rows_)
        out += CsvField(r.Name) + ";" + CsvField(r.Address) + ";" + CsvField(BulkWriteStateText(r.State)) +
               ";" + CsvField(r.Text) + "\r\n";
    return out;
}
