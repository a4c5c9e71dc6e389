// The two transfer commands of the main window: HTTP exchange, the mqtt.json
// file and the messages that report them.
#include "exchange/ConfigTransfer.h"

#include <string>

#include "check/ConfigChecker.h"
#include "dialogs/MessageDialogs.h"
#include "exchange/ConfigExchange.h"
#include "exchange/ConfigFetch.h"
#include "platform/Cp1251.h"
#include "platform/ExchangeRepaint.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT.h"

namespace {

// One request with the controller's credentials; the windows are repainted
// during it, and only during it: the messages after it must take input.
template <typename Request>
THttpResult Exchange(const ZOREN_OBJECT& controller, Request request) {
    THttpClient client;
    SetControllerCredentials(client, controller);
    TExchangeRepaint repaint(client);
    return request(client);
}

// A file fault names the file: the system's text alone does not say which one.
std::string FileErrorText(const std::string& file, const std::string& error) { return file + ": " + error; }

}  // namespace

THttpResult FetchConfigurationPainted(const ZOREN_OBJECT& controller) {
    THttpClient client;
    TExchangeRepaint repaint(client);
    return FetchConfiguration(client, controller);
}

void ReadConfiguration(QWidget* owner, const ZOREN_OBJECT& controller) {
    std::string error;
    if (!CheckConfigurationFolder(controller, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    const THttpResult reply = FetchConfigurationPainted(controller);
    if (!reply) {
        ShowErrorMessage(owner, reply.error, "Ошибка"_w);
        return;
    }

    // The file is written before success is reported, and atomically, so that
    // a failed write neither claims success nor leaves half a document.
    if (!StoreReceivedConfiguration(controller, reply.body, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    ShowInfoMessage(owner, "Успешно прочитано"_w, "Внимание"_w);
}

void PutConfiguration(QWidget* owner, const ZOREN_OBJECT& controller) {
    std::string document, error;
    if (!CheckConfigurationFolder(controller, error)) {
        ShowErrorMessage(owner, error, "Ошибка"_w);
        return;
    }
    fs1251::CreateDirs(controller.Path);
    const std::string file = ConfigurationFile(controller.Path);
    if (!fs1251::FileExists(file)) {
        ShowErrorMessage(owner, std::string("Нет файла: "_w) + file, "Ошибка"_w);
        return;
    }
    if (!fs1251::ReadWholeFile(file, document, error)) {
        ShowErrorMessage(owner, FileErrorText(file, error), "Ошибка"_w);
        return;
    }
    // A document without errors goes out as before, without a question.
    if (const std::vector<TFinding> findings = CheckConfigurationDocument(document);
        HasErrors(findings) && !AskConfirmation(owner, WriteWithErrorsQuestion(findings), "Внимание"_w))
        return;

    const THttpResult reply = Exchange(controller, [&](THttpClient& client) {
        return client.Put(ConfigurationUrl(controller.Ip), document);
    });
    if (!reply) {
        ShowErrorMessage(owner, reply.error, "Ошибка"_w);
        return;
    }
    NoteSentConfiguration(controller, document, reply.body);
    ShowInfoMessage(owner, WriteVerdictText(reply.body), "Внимание"_w);
}
