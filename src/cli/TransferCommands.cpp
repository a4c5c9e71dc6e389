// read and write: the transfer commands of the context menu, for the command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/CheckRules.h"
#include "check/ConfigChecker.h"
#include "cli/CliSupport.h"
#include "cli/Interrupt.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigFetch.h"
#include "fleet/FleetProgress.h"
#include "fleet/FleetRun.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// One read as the context menu's command does it.
bool ReadOne(const ZOREN_OBJECT& controller) {
    if (!cli::HasControllerFolder(controller)) return false;
    const THttpResult reply = FetchConfiguration(controller);
    if (!reply) {
        cli::Err(reply.error);
        return false;
    }
    std::string error;
    if (!StoreReceivedConfiguration(controller, reply.body, error)) {
        cli::Err(error);
        return false;
    }
    // Stored as the window's read stores it, but a script must not take it for a configuration.
    if (!IsConfigurationDocument(reply.body)) {
        cli::Err(kNotConfigurationDocument);
        return false;
    }
    cli::Out(std::string("Успешно прочитано"_w));
    return true;
}

// Every controller through the fleet engine, at most jobs exchanges at once.
// The lines come in register order, each as soon as the ones before it are out,
// so a script's log is the same whichever controller answers first.
int ReadAll(const ZOREN_OBJECT_LIST& list, int jobs) {
    std::vector<ZOREN_OBJECT> controllers;
    controllers.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) controllers.push_back(*list.Get(i));
    TFleetProgress progress(TFleetMode::Read, controllers);

    // A record without a folder fails here with the single read's text; the rest go out.
    std::vector<ZOREN_OBJECT> sent;
    std::vector<std::size_t> rowOf;
    for (std::size_t row = 0; row < controllers.size(); ++row) {
        if (TFleetOutcome outcome; !CheckConfigurationFolder(controllers[row], outcome.error)) {
            progress.Finished(row, std::move(outcome));
            continue;
        }
        sent.push_back(controllers[row]);
        rowOf.push_back(row);
    }

    std::size_t shown = 0;
    auto showFinished = [&] {
        for (; shown < progress.Total(); ++shown) {
            const TFleetRow& r = progress.Rows()[shown];
            if (r.state == TFleetState::Done && r.outcome.notDocument) {
                cli::Err(r.name + ": " + std::string(kNotConfigurationDocument));
            } else if (r.state == TFleetState::Done) {
                cli::Out(r.name + ": " + std::string("Успешно прочитано"_w));
                // Flushed line by line: the two streams stay in order in one log, and a
                // script following the output sees each line at once.
                std::fflush(stdout);
            } else if (r.state == TFleetState::Failed) {
                cli::Err(r.name + ": " + r.outcome.error);
            } else if (r.state == TFleetState::Cancelled) {
                cli::Err(r.name + ": " + progress.StateText(shown));
            } else {
                break;
            }
        }
    };

    bool interrupted = false;
    {
        cli::TInterruptBlock block;  // before the run, so that its worker never takes Ctrl+C
        TFleetRun run(TFleetMode::Read, std::move(sent), jobs);
        cli::TInterruptWatch watch([&run] { run.Cancel(); });
        for (auto events = run.WaitEvents(); !events.empty(); events = run.WaitEvents()) {
            for (TFleetEvent& e : events)
                if (e.finished) progress.Finished(rowOf[e.row], std::move(e.outcome));
            showFinished();
        }
        interrupted = watch.Interrupted();
    }
    progress.CancelRest();  // the exchanges a Ctrl+C ended, and those it kept from starting
    showFinished();
    if (interrupted || progress.NotDocumentCount() > 0) cli::Err(progress.SummaryText());
    return !interrupted && progress.Succeeded() == progress.Total() ? cli::kSuccess : cli::kFailure;
}

// Every finding of the document on standard error; false (nothing to be sent)
// when it has errors and the write is not forced.
bool CheckBeforeWrite(const std::string& file, const std::string& document, bool force) {
    const std::vector<TFinding> findings = CheckConfigurationDocument(document);
    for (const TFinding& f : findings)
        cli::Err(file + ":" + std::to_string(f.Line) + ":" + std::to_string(f.Column) + ": " +
                 std::string(SeverityName(f.Severity)) + ": " + f.Message + " [" + f.Rule + "]");
    if (!HasErrors(findings) || force) return true;
    cli::Err(std::string("В документе есть ошибки, запись отменена (--force: записать всё равно):\n"_w) +
             FirstErrorsText(findings));
    return false;
}

// The cap --jobs takes: exactly the decimal numbers 1 to 64 its help names.
bool JobsNumber(const std::string& text, int& jobs) {
    if (text.empty() || text.size() > 2 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    jobs = std::atoi(text.c_str());
    return jobs >= 1 && jobs <= 64;
}

}  // namespace

int ReadCommand(const cli::Args& args) {
    bool all = false;
    int jobs = 0;  // 0: the settings file's cap
    std::string name;
    bool haveName = false;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool option = cli::IsOptionWord(a, ended);
        if (option && a == "--") {
            continue;
        } else if (option && a == "--all") {
            all = true;
        } else if (option && a == "--jobs") {
            if (i + 1 >= args.size() || !JobsNumber(args[i + 1], jobs))
                return cli::UsageError("read", "--jobs ждёт число от 1 до 64"_w);
            ++i;
        } else if (option) {
            return cli::UsageError("read", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else if (!haveName) {
            name = a;
            haveName = true;
        } else {
            return cli::UsageError("read", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
        }
    }
    if (all && haveName) return cli::UsageError("read", "имя контроллера и --all исключают друг друга"_w);
    if (!all && !haveName) return cli::UsageError("read", "укажите имя контроллера или --all"_w);

    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    int configured = kFleetDefaultConnections;
    if (!cli::LoadRegister(list, &configured)) return cli::kFailure;
    if (!all) {
        const ZOREN_OBJECT* controller = cli::FindController(list, name);
        return controller && ReadOne(*controller) ? cli::kSuccess : cli::kFailure;
    }
    // The window's bounds hold for a cap given here too.
    return ReadAll(list, FleetConnectionCap(jobs > 0 ? jobs : configured));
}

int WriteCommand(const cli::Args& args) {
    if (IsBulkWrite(args)) return BulkWriteCommand(args);
    std::string name, file;
    bool haveName = false, haveFile = false, force = false;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool option = cli::IsOptionWord(a, ended);
        if (option && a == "--") {
            continue;
        } else if (option && a == "--force") {
            force = true;
        } else if (option && a == "--file") {
            if (i + 1 >= args.size()) return cli::UsageError("write", "--file ждёт имя файла"_w);
            file = Utf8ToCp1251(args[++i]);
            haveFile = true;
        } else if (option) {
            return cli::UsageError("write", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else if (!haveName) {
            name = a;
            haveName = true;
        } else {
            return cli::UsageError("write", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
        }
    }
    if (!haveName) return cli::UsageError("write", "укажите имя контроллера"_w);

    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    const ZOREN_OBJECT* controller = cli::FindController(list, name);
    if (!controller) return cli::kFailure;
    if (!haveFile) {
        if (!cli::HasControllerFolder(*controller)) return cli::kFailure;
        fs1251::CreateDirs(controller->Path);
        file = ConfigurationFile(controller->Path);
    }
    std::string document;
    if (!cli::ReadInputFile(file, document)) return cli::kFailure;
    if (!CheckBeforeWrite(file, document, force)) return cli::kFailure;
    THttpClient client;
    SetControllerCredentials(client, *controller);
    const THttpResult reply = client.Put(ConfigurationUrl(controller->Ip), document);
    if (!reply) {
        cli::Err(reply.error);
        return cli::kFailure;
    }
    NoteSentConfiguration(*controller, document, reply.body);
    std::string verdict = WriteVerdictText(reply.body);
    // The controller's own line end is kept off the terminal's line.
    while (!verdict.empty() && (verdict.back() == '\n' || verdict.back() == '\r')) verdict.pop_back();
    cli::Out(verdict);
    return IsConfigurationAccepted(reply.body) ? cli::kSuccess : cli::kFailure;
}
