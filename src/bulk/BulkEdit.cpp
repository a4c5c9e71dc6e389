/*
 * Builds a preview plan by reading each controller's mqtt.json and applying the edit in memory,
 * then writes the rows that change. PlanBulkEdit sorts every controller into a state. For changed
 * documents it compares the checker's findings before and after as multisets. ApplyBulkEdit writes
 * only Changes rows: it re-reads each file, refuses if it no longer equals the previewed Before,
 * keeps the old file, writes atomically and records a history version. Item.Row indexes the
 * controllers vector, so ApplyBulkEdit must get the same vector, in the same order, that
 * PlanBulkEdit got.
 */
#include "bulk/BulkEdit.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "exchange/ConfigExchange.h"
#include "history/HistoryRecording.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

namespace {

// Findings are matched by what they say, not where: an edit moves every offset after it.
using FindingKey = std::tuple<int, std::string, std::string, std::string>;
// Severity, rule, path and message only, with no position in the text.
FindingKey KeyOf(const TFinding& f) { return {int(f.Severity), f.Rule, f.Path, f.Message}; }

// Multiset difference: each finding in minus cancels one equal finding in from, and what is left
// is appended to out in from's order. Example: from {A, A, B}, minus {A} gives out {A, B}.
void Difference(const std::vector<TFinding>& from, const std::vector<TFinding>& minus,
                std::vector<TFinding>& out) {
    std::map<FindingKey, int> left;
    for (const TFinding& f : minus) ++left[KeyOf(f)];
    for (const TFinding& f : from) {
        auto it = left.find(KeyOf(f));
        if (it != left.end() && it->second > 0)
            --it->second;
        else
            out.push_back(f);
    }
}

}  // namespace

std::size_t TBulkEditPlan::Count(TBulkEditState state) const {
    return std::size_t(
        std::count_if(Items.begin(), Items.end(), [&](const TBulkEditItem& i) { return i.State == state; }));
}

TBulkEditPlan PlanBulkEdit(const std::vector<ZOREN_OBJECT>& controllers, const TJsonEdit& edit) {
    TBulkEditPlan plan;
    plan.Edit = edit;
    plan.Items.reserve(controllers.size());
    // Decided once for the whole plan: only a Set whose value holds a template is expanded per
    // controller, and every other edit is applied unchanged.
    const bool templated = edit.Op == TJsonEditOp::Set && HasValueTemplate(edit.Value);
    for (std::size_t row = 0; row < controllers.size(); ++row) {
        const ZOREN_OBJECT& c = controllers[row];
        TBulkEditItem item;
        item.Row = row;
        std::string error;
        // These early failures keep the item's default NoFile state and carry only the error text.
        if (!CheckConfigurationFolder(c, error)) {
            item.Error = error;
            plan.Items.push_back(std::move(item));
            continue;
        }
        const std::string file = ConfigurationFile(c.Path);
        if (!fs1251::FileExists(file)) {
            item.Error = std::string("Нет файла: "_w) + file;
            plan.Items.push_back(std::move(item));
            continue;
        }
        if (!fs1251::ReadWholeFile(file, item.Before, error)) {
            item.Error = file + ": " + error;
            plan.Items.push_back(std::move(item));
            continue;
        }
        TJsonEdit own = edit;
        if (templated) own.Value = ExpandValueTemplate(edit.Value, c);
        TJsonEditResult r = ApplyJsonEdit(item.Before, own);
        if (!r.Ok) {
            // Broken versus Failed is chosen by the prefix of ApplyJsonEdit's error text, so that
            // wording must stay in step with this test.
            item.State = r.Error.starts_with("Документ не разбирается"_w) ? TBulkEditState::Broken
                                                                          : TBulkEditState::Failed;
            item.Error = r.Error;
        } else if (!r.Changed) {
            item.State = TBulkEditState::Unchanged;
        } else {
            item.State = TBulkEditState::Changes;
            item.After = std::move(r.Text);
            // Both documents are checked so that the preview can show only the findings the edit
            // adds or removes, not the ones already present.
            const std::vector<TFinding> before = CheckConfigurationDocument(item.Before);
            const std::vector<TFinding> after = CheckConfigurationDocument(item.After);
            Difference(after, before, item.Added);
            Difference(before, after, item.Removed);
        }
        plan.Items.push_back(std::move(item));
    }
    return plan;
}

// A value outside the listed cases yields an empty string.
std::string BulkEditStateText(TBulkEditState state) {
    switch (state) {
        case TBulkEditState::Changes:
            return std::string("изменится"_w);
        case TBulkEditState::Unchanged:
            return std::string("уже так"_w);
        case TBulkEditState::NoFile:
            return std::string("нет файла"_w);
        case TBulkEditState::Broken:
            return std::string("документ не разбирается"_w);
        case TBulkEditState::Failed:
            return std::string("путь не подходит"_w);
    }
    return {};
}

std::string BulkEditHistoryText(const TJsonEdit& edit) { return DescribeJsonEdit(edit); }

bool ApplyBulkEditItem(const ZOREN_OBJECT& controller, const TBulkEditItem& item, const TJsonEdit& edit,
                       std::string& error) {
    // Non-Changes rows count as success with nothing touched.
    if (item.State != TBulkEditState::Changes) return true;
    if (!CheckConfigurationFolder(controller, error)) return false;
    const std::string file = ConfigurationFile(controller.Path);
    std::string current;
    if (!fs1251::ReadWholeFile(file, current, error)) {
        error = file + ": " + error;
        return false;
    }
    // Another save since the preview would be lost without a word.
    if (current != item.Before) {
        error = file + ": " + std::string("файл изменён после просмотра, просмотрите снова"_w);
        return false;
    }
    // Runs only after the comparison has passed, and before the new bytes replace the file.
    KeepConfigurationBeforeReplace(controller);
    std::string text;
    if (!fs1251::WriteFileAtomic(file, item.After, text)) {
        error = file + ": " + text;
        return false;
    }
    // History is recorded only once the atomic write has succeeded.
    RecordConfiguration(controller, THistorySource::Bulk, item.After, BulkEditHistoryText(edit));
    return true;
}

std::size_t ApplyBulkEdit(const std::vector<ZOREN_OBJECT>& controllers, const TBulkEditPlan& plan,
                          std::vector<std::string>& errors) {
    std::size_t written = 0;
    for (const TBulkEditItem& item : plan.Items) {
        // Rows whose index lies past the end of controllers are passed over without an error line.
        if (item.State != TBulkEditState::Changes || item.Row >= controllers.size()) continue;
        std::string error;
        if (ApplyBulkEditItem(controllers[item.Row], item, plan.Edit, error))
            ++written;
        else
            errors.push_back(controllers[item.Row].Name + ": " + error);
    }
    // Only successful writes are counted; errors is appended to, never cleared.
    return written;
}
