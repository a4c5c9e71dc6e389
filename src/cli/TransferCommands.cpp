// read and write: the transfer commands of the context menu, for the command line.
#include <cstdlib>
#include <string>

#include "cli/CliSupport.h"
#include "exchange/ConfigExchange.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

void SetCredentials(THttpClient& client, const ZOREN_OBJECT& controller) {
    if (controller.Login.empty()) return;  // a password alone is never sent
    client.Login = controller.Login;
    client.Password = controller.Password;
}

// A controller never confirmed in the editor has no folder; its mqtt.json would land in "/".
bool HasFolder(const ZOREN_OBJECT& controller, std::string_view prefix) {
    if (!controller.Path.empty()) return true;
    cli::Err(prefix.empty() ? std::string("Не задана папка контроллера: "_w) + controller.Name
                            : std::string(prefix) + std::string("не задана папка контроллера"_w));
    return false;
}

// One read as the context menu's command does it; the messages get the prefix.
bool ReadOne(const ZOREN_OBJECT& controller, const std::string& prefix) {
    if (!HasFolder(controller, prefix)) return false;
    THttpClient client;
    SetCredentials(client, controller);
    const THttpResult reply = client.Post(ConfigurationUrl(controller.Ip), std::string());
    if (!reply) {
        cli::Err(prefix + reply.error);
        return false;
    }
    std::string error;
    if (!StoreReceivedConfiguration(controller, reply.body, error)) {
        cli::Err(prefix + error);
        return false;
    }
    cli::Out(prefix + std::string("Успешно прочитано"_w));
    return true;
}

bool PositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return std::atoi(text.c_str()) > 0;
}

}  // namespace

int ReadCommand(const cli::Args& args) {
    bool all = false;
    std::string name;
    bool haveName = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--jobs") {
            // Accepted for scripts written for a concurrent read; reading stays sequential.
            if (i + 1 >= args.size() || !PositiveNumber(args[i + 1]))
                return cli::UsageError("read", "--jobs ждёт число больше нуля"_w);
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError("read", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else if (!haveName) {
            name = a;
            haveName = true;
        } else {
            return cli::UsageError("read", std::string("лишний параметр: "_w) + Utf8ToCp1251(a));
        }
    }
    if (all == haveName) return cli::UsageError("read", "укажите имя контроллера или --all"_w);

    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    if (!all) {
        const ZOREN_OBJECT* controller = cli::FindController(list, name);
        return controller && ReadOne(*controller, "") ? cli::kSuccess : cli::kFailure;
    }
    bool ok = true;
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& controller = *list.Get(i);
        ok = ReadOne(controller, controller.Name + ": ") && ok;
    }
    return ok ? cli::kSuccess : cli::kFailure;
}

int WriteCommand(const cli::Args& args) {
    std::string name, file;
    bool haveName = false, haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--file") {
            if (i + 1 >= args.size()) return cli::UsageError("write", "--file ждёт имя файла"_w);
            file = Utf8ToCp1251(args[++i]);
            haveFile = true;
        } else if (a.size() > 1 && a[0] == '-') {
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
        if (!HasFolder(*controller, "")) return cli::kFailure;
        fs1251::CreateDirs(controller->Path);
        file = ConfigurationFile(controller->Path);
    }
    std::string document;
    if (!cli::ReadInputFile(file, document)) return cli::kFailure;
    THttpClient client;
    SetCredentials(client, *controller);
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
