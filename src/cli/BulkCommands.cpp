// set, write --all / --names and rollback: one edit over many controllers'
// mqtt.json, and the staged write of many controllers, for the command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bulk/BulkEdit.h"
#include "bulk/BulkWriteRun.h"
#include "cli/CliSupport.h"
#include "cli/Interrupt.h"
#include "exchange/ConfigExchange.h"
#include "fleet/FleetProgress.h"
#include "history/HistoryRecording.h"
#include "history/UnifiedDiff.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// Accepts only 1 to 6 decimal digits. This rejects a sign, spaces and the empty text, and keeps
// atoi well inside int range: "999999" is the largest value. "0" is accepted.
bool Number(const std::string& text, int& n) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    n = std::atoi(text.c_str());
    return true;
}

// The controllers named in "N1,N2,..." (UTF-8) or, with all, the whole register;
// false after a message when a name is not in the register.
bool Choose(const ZOREN_OBJECT_LIST& list, bool all, const std::string& names,
            std::vector<ZOREN_OBJECT>& chosen) {
    // With all, every controller is copied in register order, and names is ignored.
    if (all) {
        for (int i = 0; i < list.Count(); ++i) chosen.push_back(*list.Get(i));
        return true;
    }
    // An unknown name clears found, but the scan goes on, so later known names are still appended.
    // Empty pieces are skipped. Example "A,,B": piece "A" (comma at 1), then "" (comma at 2,
    // skipped), then "B" (no comma, loop ends). A name given twice is chosen twice.
    bool found = true;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = names.find(',', from);
        const std::string name =
            names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty()) {
            if (const ZOREN_OBJECT* c = cli::FindController(list, name))
                chosen.push_back(*c);
            else
                found = false;
        }
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return found;
}

// The commands below require exactly one of all and haveNames. Both or neither is a usage error.
struct Selection {
    bool all = false;
    bool haveNames = false;
    std::string names;
};

// Takes --all and --names LIST at args[i]; true when it was one of them.
bool TakeSelection(const cli::Args& args, std::size_t& i, Selection& s, bool& bad) {
    if (args[i] == "--all") {
        s.all = true;
        return true;
    }
    // The list is consumed by advancing i, so the caller's loop does not see it again as an
    // option. A trailing --names without a value sets bad instead.
    if (args[i] == "--names") {
        if (i + 1 >= args.size()) {
            bad = true;
            return true;
        }
        s.names = args[++i];
        s.haveNames = true;
        return true;
    }
    return false;
}

// Strips trailing CR and LF only, so a row's text ends its stderr line without a blank line after
// it.
std::string NoBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// jobs 0 means no --jobs was given, and RunStaged then uses the register's configured connection
// count. first is handed to the run as a size_t.
struct StageOptions {
    int jobs = 0;
    int first = 0;
    TFailureLimit limit;
};

// Runs the items in stages without a pause, a line per controller as it finishes, then the summary.
// skipsFail: a skipped controller (other than an unchanged one) fails the command.
int RunStaged(std::vector<TBulkWriteItem> items, const StageOptions& o, int configuredJobs, bool skipsFail) {
    // Skipped items are reported before the run starts. The "not changed since the last write"
    // skip goes to stdout, and every other skip reason goes to stderr.
    TBulkWriteProgress progress(items, o.limit);
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (!items[row].Skip) continue;
        const std::string line =
            items[row].Controller.Name + ": " + std::string("пропущен: "_w) + items[row].SkipText;
        if (items[row].SkipText == "не менялась с последней записи"_w)
            cli::Out(line);
        else
            cli::Err(line);
    }
    std::fflush(stdout);
    // History versions are kept by the worker; the limit is read here, once.
    PinHistoryMaxVersions(HistoryMaxVersions());
    bool interrupted = false;
    std::string stop;
    {
        // The interrupt block and watch exist only while the run does. An interrupt cancels the
        // run rather than ending the process, and the summary still gets printed.
        cli::TInterruptBlock block;
        TBulkWriteRun run(std::move(items), FleetConnectionCap(o.jobs > 0 ? o.jobs : configuredJobs),
                          std::size_t(o.first), progress.Allowed(), false);
        cli::TInterruptWatch watch([&run] { run.Cancel(); });
        // Loops until WaitEvents returns an empty batch. Only Finished events update the progress
        // and print a line: accepted rows go to stdout, all others to stderr.
        for (auto events = run.WaitEvents(); !events.empty(); events = run.WaitEvents()) {
            for (TBulkWriteEvent& e : events) {
                if (e.What != TBulkWriteEvent::Kind::Finished) continue;
                progress.Finished(e.Row, e.Replied, e.Reply, e.Error, e.Seconds);
                const TBulkWriteRow& r = progress.Rows()[e.Row];
                if (r.State == TBulkWriteState::Accepted)
                    cli::Out(r.Name + ": " + r.Text);
                else
                    cli::Err(r.Name + ": " + NoBreak(r.Text));
                std::fflush(stdout);
            }
        }
        // After the run has stopped, the stop reason is taken and EndRest closes the rows that
        // never finished, telling it whether the run was cancelled.
        run.Wait();
        interrupted = watch.Interrupted();
        stop = BulkWriteStopReason(run, progress.Allowed());
        progress.EndRest(run.Cancelled());
    }
    PinHistoryMaxVersions(0);
    progress.SetStopReason(stop);
    cli::Out(progress.SummaryText());
    // An interrupt fails the command. A skipped row fails it only when skipsFail is set and its
    // text is not the "unchanged" one. Any other row that was not Accepted always fails it.
    bool ok = !interrupted;
    for (const TBulkWriteRow& r : progress.Rows())
        if (r.State == TBulkWriteState::Skipped ? skipsFail && r.Text != "не менялась с последней записи"_w
                                                : r.State != TBulkWriteState::Accepted)
            ok = false;
    return ok ? cli::kSuccess : cli::kFailure;
}

// Takes the staged write's options at args[i]; 1 taken, 0 not one of them, -1 a usage error (said).
int TakeStageOption(const std::string& command, const cli::Args& args, std::size_t& i, StageOptions& o) {
    // Returns 0 without moving i for an argument that is not a stage option, so the caller can
    // test its own options next. On success i ends on the consumed value.
    const std::string& a = args[i];
    if (a != "--jobs" && a != "--first" && a != "--max-failures") return 0;
    if (i + 1 >= args.size()) {
        cli::UsageError(command, Utf8ToCp1251(a) + std::string(" ждёт значение"_w));
        return -1;
    }
    const std::string& v = args[++i];
    if (a == "--max-failures") {
        if (ParseFailureLimit(v, o.limit)) return 1;
        cli::UsageError(command, "--max-failures ждёт число или долю в процентах (N или P%)"_w);
        return -1;
    }
    int n = 0;
    // --first accepts 0, while --jobs needs at least 1. Example: "--jobs 0" is a usage error,
    // "--first 0" is taken.
    if (!Number(v, n) || (a == "--jobs" && n < 1)) {
        cli::UsageError(command, Utf8ToCp1251(a) + std::string(" ждёт число"_w));
        return -1;
    }
    (a == "--jobs" ? o.jobs : o.first) = n;
    return 1;
}

}  // namespace

// Tests every argument in any position, so a value elsewhere that reads "--all" or "--names" also
// counts.
bool IsBulkWrite(const cli::Args& args) {
    for (const std::string& a : args)
        if (a == "--all" || a == "--names") return true;
    return false;
}

int BulkWriteCommand(const cli::Args& args) {
    Selection s;
    StageOptions o;
    bool onlyChanged = false, force = false;
    // Each argument is tried first as a selection, then as a stage option, then as --only-changed
    // or --force. Anything else is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool bad = false;
        if (TakeSelection(args, i, s, bad)) {
            if (bad) return cli::UsageError("write", "--names ждёт список имён через запятую"_w);
            continue;
        }
        const int taken = TakeStageOption("write", args, i, o);
        if (taken < 0) return cli::kUsage;
        if (taken > 0) continue;
        if (args[i] == "--only-changed")
            onlyChanged = true;
        else if (args[i] == "--force")
            force = true;
        else
            return cli::UsageError("write", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(args[i]));
    }
    if (s.all == s.haveNames) return cli::UsageError("write", "укажите --all или --names"_w);
    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    // Stays at the default unless LoadRegister supplies the register's own value.
    int configured = kFleetDefaultConnections;
    if (!cli::LoadRegister(list, &configured)) return cli::kFailure;
    std::vector<ZOREN_OBJECT> chosen;
    if (!Choose(list, s.all, s.names, chosen)) return cli::kFailure;
    // skipsFail is true here, so any skip other than "unchanged" makes the write fail.
    return RunStaged(PrepareBulkWrite(chosen, onlyChanged, force), o, configured, true);
}

int RollbackCommand(const cli::Args& args) {
    Selection s;
    StageOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool bad = false;
        if (TakeSelection(args, i, s, bad)) {
            if (bad) return cli::UsageError("rollback", "--names ждёт список имён через запятую"_w);
            continue;
        }
        const int taken = TakeStageOption("rollback", args, i, o);
        if (taken < 0) return cli::kUsage;
        if (taken > 0) continue;
        return cli::UsageError("rollback", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(args[i]));
    }
    if (s.all == s.haveNames) return cli::UsageError("rollback", "укажите --all или --names"_w);
    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    int configured = kFleetDefaultConnections;
    if (!cli::LoadRegister(list, &configured)) return cli::kFailure;
    std::vector<ZOREN_OBJECT> chosen;
    if (!Choose(list, s.all, s.names, chosen)) return cli::kFailure;
    // A controller with nothing to go back to is said, and is no failure of the rest.
    return RunStaged(PrepareRollback(chosen), o, configured, false);
}

int SetCommand(const cli::Args& args) {
    Selection s;
    TJsonEdit edit;
    bool dryRun = false, remove = false, rename = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool bad = false;
        if (TakeSelection(args, i, s, bad)) {
            if (bad) return cli::UsageError("set", "--names ждёт список имён через запятую"_w);
            continue;
        }
        const std::string& a = args[i];
        if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--remove") {
            remove = true;
        } else if (a == "--rename") {
            if (i + 1 >= args.size()) return cli::UsageError("set", "--rename ждёт новое имя"_w);
            rename = true;
            edit.Value = Utf8ToCp1251(args[++i]);
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            return cli::UsageError("set", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else {
            positional.push_back(Utf8ToCp1251(a));
        }
    }
    // Checked after the whole loop, so the order of the two flags does not matter.
    if (remove && rename) return cli::UsageError("set", "--remove и --rename вместе нельзя"_w);
    // remove and rename take only the path, because rename's new name comes from its own option.
    // Set takes the path and the value.
    const std::size_t wanted = remove || rename ? 1 : 2;
    if (positional.size() != wanted)
        return cli::UsageError("set", remove || rename ? "укажите ПУТЬ"_w : "укажите ПУТЬ и ЗНАЧЕНИЕ"_w);
    if (s.all == s.haveNames) return cli::UsageError("set", "укажите --all или --names"_w);
    edit.Op = remove ? TJsonEditOp::Remove : rename ? TJsonEditOp::Rename : TJsonEditOp::Set;
    edit.Path = positional[0];
    if (!remove && !rename) edit.Value = positional[1];

    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    std::vector<ZOREN_OBJECT> chosen;
    if (!Choose(list, s.all, s.names, chosen)) return cli::kFailure;

    // item.Row indexes chosen, so each item's controller is looked up from the same list the plan
    // was built from.
    const TBulkEditPlan plan = PlanBulkEdit(chosen, edit);
    bool ok = true;
    for (const TBulkEditItem& item : plan.Items) {
        const ZOREN_OBJECT& c = chosen[item.Row];
        switch (item.State) {
            case TBulkEditState::Changes:
                // A dry run prints the unified diff of the before and after text, converted to
                // UTF-8, followed by the findings the edit would add or remove. Nothing is
                // written.
                if (dryRun) {
                    const std::string file = ConfigurationFile(c.Path);
                    cli::OutBytes(Cp1251ToUtf8(
                        UnifiedDiff(c.Name + ": " + file, c.Name + ": " + file, item.Before, item.After)));
                    for (const TFinding& f : item.Added)
                        cli::Out(c.Name + ": " + std::string("появится: "_w) + f.Message);
                    for (const TFinding& f : item.Removed)
                        cli::Out(c.Name + ": " + std::string("исчезнет: "_w) + f.Message);
                } else if (std::string error; ApplyBulkEditItem(c, item, edit, error)) {
                    cli::Out(c.Name + ": " + std::string("изменена"_w));
                } else {
                    cli::Err(c.Name + ": " + error);
                    ok = false;
                }
                break;
            case TBulkEditState::Unchanged:
                // An unchanged controller is reported only on a real run. A dry run stays silent
                // about it.
                if (!dryRun) cli::Out(c.Name + ": " + BulkEditStateText(item.State));
                break;
            // Every other state is a per-controller error. Its text goes to stderr and the command
            // fails.
            default:
                cli::Err(c.Name + ": " + item.Error);
                ok = false;
        }
        // Flushed after each controller so that stdout lines keep their order relative to the
        // stderr lines.
        std::fflush(stdout);
    }
    return ok ? cli::kSuccess : cli::kFailure;
}
