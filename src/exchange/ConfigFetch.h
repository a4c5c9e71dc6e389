// The read command's exchange on the network layer, shared by the windows and
// the command line: the same request, credentials and time-outs everywhere.
#pragma once

class THttpClient;
struct THttpResult;
struct ZOREN_OBJECT;

// Gives the client the controller's credentials; none without a login, since
// a password alone is never sent.
void SetControllerCredentials(THttpClient& client, const ZOREN_OBJECT& controller);
// The read's POST with the controller's credentials; the document stays in memory.
THttpResult FetchConfiguration(const ZOREN_OBJECT& controller);
// The same over a client the caller prepared (progress and poll events).
THttpResult FetchConfiguration(THttpClient& client, const ZOREN_OBJECT& controller);
