// watch and verify: what a controller's broker carries, and whether it carries
// every pair the controller's document declares.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Interrupt.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"
#include "watch/MqttLoop.h"
#include "watch/MqttSession.h"
#include "watch/PayloadText.h"
#include "watch/PublicationCheck.h"

namespace {

// Options shared by watch and verify. A field that a command does not accept stays at its default.
struct WatchArgs {
    std::string name;       // UTF-8
    std::string broker;     // "host:port"
    std::string filter;     // watch: the subscription
    std::string prefix;     // verify: topics under it only
    long long count = 0;    // watch: stop after this many messages; 0: never
    int timeoutS = 0;       // 0: watch forever / verify with the settings' time-out
    bool json = false;
};

// Only 1 to 12 decimal digits pass, so stoll cannot overflow, and a sign or a space is refused.
// The range check then rejects 0 and anything above max, e.g. "86401" for --timeout. Leading zeros
// pass, so "007" gives 7.
bool ParsePositive(const std::string& text, long long max, long long& value) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= 1 && value <= max;
}

// The options a command takes: each of --broker, --filter, --prefix, --count, --timeout, --json
// when it is in allowed.
bool ParseWatchArgs(const cli::Args& args, std::string_view command, std::string_view allowed, WatchArgs& out,
                    int& status) {
    bool haveName = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--broker" || a == "--filter" || a == "--prefix" || a == "--count" ||
                                a == "--timeout";
        // A word of two or more characters starting with '-' must occur in allowed. That is how
        // verify refuses --filter and --count, and how watch refuses --prefix.
        if (a.size() > 1 && a[0] == '-' && (allowed.find(a) == std::string_view::npos)) {
            status = cli::UsageError(command, std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
            return false;
        }
        if (a == "--json") {
            out.json = true;
            continue;
        }
        if (takesValue) {
            if (i + 1 >= args.size()) {
                status = cli::UsageError(command, std::string("нет значения для "_w) + a);
                return false;
            }
            const std::string& v = args[++i];
            long long n = 0;
            bool ok = true;
            if (a == "--broker") {
                std::string host;
                // Host and port are parsed only to validate the address; the option keeps the text
                // as given.
                int port = 1883;
                ok = ParseBrokerAddress(v, host, port);
                out.broker = v;
            } else if (a == "--filter") {
                ok = !v.empty();
                out.filter = v;
            } else if (a == "--prefix") {
                // The MQTT wildcards + and # are refused, since the prefix is a literal topic
                // start.
                ok = !v.empty() && v.find_first_of("+#") == std::string::npos;
                out.prefix = v;
            } else if (a == "--count") {
                // Up to 10^12 messages; --timeout below allows up to 86400 seconds.
                ok = ParsePositive(v, 1000000000000LL, n);
                out.count = n;
            } else {
                ok = ParsePositive(v, 86400, n);
                out.timeoutS = int(n);
            }
            if (!ok) {
                status = cli::UsageError(command, std::string("неверное значение "_w) + a + ": " + Utf8ToCp1251(v));
                return false;
            }
            continue;
        }
        // The controller name is the only bare word; a second one is a usage error.
        if (haveName) {
            status = cli::UsageError(command, std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
            return false;
        }
        out.name = a;
        haveName = true;
    }
    if (haveName) return true;
    status = cli::UsageError(command, "укажите имя контроллера"_w);
    return false;
}

// UTF-8 text as a JSON string.
void AppendJsonUtf8(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

std::string PayloadUtf8(std::string_view payload) {
    // Valid UTF-8 is kept; anything else is read as code page 1251 and converted, so every byte
    // sequence comes out as UTF-8.
    return IsValidUtf8(payload) ? std::string(payload) : Cp1251ToUtf8(payload);
}

// The register's controller and its watch target; false after the fault on standard error.
bool OpenTarget(const WatchArgs& a, TWatchTarget& target, std::string& controllerPath) {
    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return false;
    const ZOREN_OBJECT* controller = cli::FindController(list, a.name);
    if (!controller || !cli::HasControllerFolder(*controller)) return false;
    const TFastIniFile ini(cli::SettingsFile());
    TWatchSettings settings = ReadWatchSettings(ini, controller->Name);
    // --timeout replaces the settings' time-out only when it was given.
    if (a.timeoutS > 0) settings.TimeoutS = a.timeoutS;
    std::string error;
    if (!LoadWatchTarget(*controller, settings, a.broker, a.prefix, target, error)) {
        cli::Err(error);
        return false;
    }
    // Returned for verify, which stores the publication record in the controller's folder.
    controllerPath = controller->Path;
    return true;
}

}  // namespace

// Subscribes to the controller's broker and prints each message until Ctrl+C, the --count limit,
// the --timeout deadline or a failed write to standard output. Messages print as "topic payload"
// lines, or as one JSON object per line with --json.
int WatchCommand(const cli::Args& args) {
    WatchArgs a;
    int status = cli::kUsage;
    if (!ParseWatchArgs(args, "watch", "--broker --filter --count --timeout --json", a, status)) return status;
    TWatchTarget target;
    std::string path;
    if (!OpenTarget(a, target, path)) return cli::kFailure;

    TMqttOptions options;
    // --filter replaces the subscription taken from the controller's watch target.
    options.Subscriptions = {a.filter.empty() ? target.Subscription : a.filter};
    options.RetryFirstConnect = false;
    long long shown = 0;
    bool outputFailed = false;
    TMqttEvents events;
    events.Message = [&](const TMqttMessage& m) {
        // Messages past the count are dropped, since more may arrive before the loop checks its
        // stop condition.
        if (a.count > 0 && shown >= a.count) return;
        ++shown;
        std::string line;
        if (a.json) {
            line = "{\"topic\": ";
            AppendJsonUtf8(line, PayloadUtf8(m.Topic));
            line += ", \"payload\": ";
            AppendJsonUtf8(line, PayloadUtf8(m.Payload));
            line += ", \"retained\": ";
            line += m.Retained ? "true" : "false";
            // The time is when this process got the message, from MqttNowMs.
            line += ", \"qos\": " + std::to_string(m.Qos) + ", \"time\": " + std::to_string(MqttNowMs()) + "}\n";
        } else {
            // As mosquitto_sub -v prints it: the bytes as they came.
            line.reserve(m.Topic.size() + m.Payload.size() + 2);
            line += m.Topic;
            line += ' ';
            line += m.Payload;
            line += '\n';
        }
        // A short write or failed flush, e.g. on a closed pipe, stops the loop and makes the exit
        // status a failure.
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
            outputFailed = true;
    };
    // Faults after the first connection are said and the watch goes on.
    events.State = [&](TMqttState state, const std::string& text) {
        if (state == TMqttState::Pausing) cli::Err(text);
    };
    TMqttSession session(target.Broker, options, events);
    // Created before Start, so any thread Start creates inherits the blocked SIGINT and only the
    // watch thread takes Ctrl+C. Declared after the session, so the watch and then the block are
    // destroyed before it.
    cli::TInterruptBlock block;
    std::atomic<bool> interrupted = false;
    cli::TInterruptWatch interrupt([&] { interrupted = true; });
    std::string error;
    if (!session.Start(error)) {
        cli::Err(error);
        return cli::kFailure;
    }
    // --timeout 30 gives a deadline 30000 ms from now; 0 means no deadline.
    const long long deadline = a.timeoutS > 0 ? MqttNowMs() + a.timeoutS * 1000LL : 0;
    // The stop condition is polled by RunMqttLoop. A false result means the session itself failed,
    // and its state text is the error.
    const bool served = RunMqttLoop(session, [&] {
        return interrupted || outputFailed || (a.count > 0 && shown >= a.count) ||
               (deadline > 0 && MqttNowMs() >= deadline);
    });
    if (!served) {
        cli::Err(session.StateText());
        return cli::kFailure;
    }
    session.Stop();
    if (outputFailed) return cli::kFailure;
    // A count not reached in the time given is a failure, as for a script waiting on it.
    return a.count > 0 && shown < a.count && !interrupted ? cli::kFailure : cli::kSuccess;
}

// Collects what the broker publishes, matches it against the pairs the controller's document
// declares, stores the result in the controller's folder and prints it. Ctrl+C ends the collection
// early, but the partial result is still stored and shown.
int VerifyCommand(const cli::Args& args) {
    WatchArgs a;
    int status = cli::kUsage;
    if (!ParseWatchArgs(args, "verify", "--broker --prefix --timeout --json", a, status)) return status;
    TWatchTarget target;
    std::string path;
    if (!OpenTarget(a, target, path)) return cli::kFailure;

    TTopicModel model(target.Pairs, target.WillTopic);
    cli::TInterruptBlock block;
    std::atomic<bool> interrupted = false;
    cli::TInterruptWatch interrupt([&] { interrupted = true; });
    std::string error;
    // The interrupt flag is polled to end the run early. Only a run that returns false skips the
    // store and the output.
    if (!RunVerification(target, model, error, [&] { return interrupted.load(); })) {
        cli::Err(error);
        return cli::kFailure;
    }
    const TPublicationRecord record = PublicationRecordOf(model, target, "");
    std::string storeError;
    // A record that could not be stored is reported, but the output and the exit status do not
    // change.
    if (!StorePublicationRecord(path, record, storeError)) cli::Err(storeError);

    if (a.json) {
        std::string out = "{\n  \"broker\": ";
        AppendJsonUtf8(out, target.Broker.Text());
        out += ",\n  \"subscription\": ";
        AppendJsonUtf8(out, PayloadUtf8(target.Subscription));
        out += ",\n  \"declared\": " + std::to_string(record.Declared) + ",\n  \"seen\": " +
               std::to_string(record.Seen) + ",\n  \"pairs\": [";
        for (std::size_t i = 0; i < model.Pairs().size(); ++i) {
            const TDeclaredPair& p = model.Pairs()[i];
            // A comma goes before every pair but the first. With no declared pairs the array
            // prints as "[" followed by "\n  ]".
            out += i == 0 ? "\n    {" : ",\n    {";
            out += "\"block\": ";
            AppendJsonUtf8(out, Cp1251ToUtf8(p.BlockName));
            out += ", \"object\": ";
            AppendJsonUtf8(out, PayloadUtf8(p.Object));
            out += ", \"code\": ";
            AppendJsonUtf8(out, PayloadUtf8(p.Code));
            out += ", \"r\": " + std::to_string(p.R) + ", \"meaning\": ";
            AppendJsonUtf8(out, Cp1251ToUtf8(p.Meaning));
            // A negative topic index means no topic was seen for this pair, so the topic and
            // payload fields are left out.
            const int t = model.PairTopic(int(i));
            out += std::string(", \"seen\": ") + (t >= 0 ? "true" : "false");
            if (t >= 0) {
                out += ", \"topic\": ";
                AppendJsonUtf8(out, PayloadUtf8(model.Topic(t).Topic));
                out += ", \"payload\": ";
                AppendJsonUtf8(out, PayloadUtf8(model.Topic(t).Last.Payload));
            }
            out += "}";
        }
        out += "\n  ]\n}\n";
        cli::OutBytes(out);
    } else {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i < model.Pairs().size(); ++i) {
            const TDeclaredPair& p = model.Pairs()[i];
            const int t = model.PairTopic(int(i));
            std::vector<std::string> row{p.BlockName, p.Tail()};
            if (t >= 0) {
                row.emplace_back("пришёл"_w);
                // Only the first 200 bytes of the payload are shown.
                row.push_back(Utf8ToCp1251(PayloadUtf8(model.Topic(t).Topic)) + " " +
                              Utf8ToCp1251(PayloadUtf8(model.Topic(t).Last.Payload.substr(0, 200))));
            } else {
                row.emplace_back("нет"_w);
                row.push_back(p.Meaning);
            }
            rows.push_back(std::move(row));
        }
        // Four columns, all left-aligned.
        cli::PrintTable(rows, {false, false, false, false});
        cli::Out(PublicationSummary(record));
    }
    // Success needs every declared pair seen and no Ctrl+C, e.g. 5 declared and 4 seen is a
    // failure.
    return record.Declared == record.Seen && !interrupted ? cli::kSuccess : cli::kFailure;
}
