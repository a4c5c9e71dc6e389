// The read's exchange, kept in memory.
#include "exchange/ConfigFetch.h"

#include <string>

#include "exchange/ConfigExchange.h"
#include "platform/HttpClient.h"
#include "registry/ZOREN_OBJECT.h"

void SetControllerCredentials(THttpClient& client, const ZOREN_OBJECT& controller) {
    // Without a login, the client keeps whatever credentials it already had.
    if (controller.Login.empty()) return;
    client.Login = controller.Login;
    client.Password = controller.Password;
}

THttpResult FetchConfiguration(const ZOREN_OBJECT& controller) {
    // A fresh client with its default settings and no progress events.
    THttpClient client;
    return FetchConfiguration(client, controller);
}

THttpResult FetchConfiguration(THttpClient& client, const ZOREN_OBJECT& controller) {
    SetControllerCredentials(client, controller);
    // The read is a POST with an empty body; the reply's body is the document.
    return client.Post(ConfigurationUrl(controller.Ip), std::string());
}
