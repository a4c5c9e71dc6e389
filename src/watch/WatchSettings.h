// What the engineer set for watching one controller's broker, kept in the
// settings file in a section of its own per controller ("Watch <name>").
#pragma once

#include <string>
#include <string_view>

class TFastIniFile;
struct MAIN_DATA;

struct TWatchSettings {
    std::string Broker;        // "host:port" typed by the engineer; empty: the document's
    std::string Subscription;  // empty: the default from the will topic
    bool Tls = false;
    std::string CaFile;        // empty with Tls: the system's certificates
    int TimeoutS = 60;         // the checklist's time-out
};

// The controller's settings; defaults where the file has none.
TWatchSettings ReadWatchSettings(const TFastIniFile& ini, std::string_view controllerName);
// Writes the controller's section (Modified set; the caller saves).
void WriteWatchSettings(TFastIniFile& ini, std::string_view controllerName, const TWatchSettings& settings);

// Where and as whom a watch connects.
struct TBrokerAddress {
    std::string Host;
    int Port = 1883;
    std::string Username, Password;
    bool Tls = false;
    std::string CaFile;

    std::string Text() const;  // "host:port"
};

// Splits "host:port", "[v6]:port" or "host" (port keeps its value); false for an
// empty host or a port outside 1..65535.
bool ParseBrokerAddress(std::string_view text, std::string& host, int& port);
// The document's broker, with a typed address (settings or command line) taking
// the place of host and port. False with a Russian (1251) error text when the
// typed address is malformed or no host is known.
bool ResolveBroker(const MAIN_DATA& document, const TWatchSettings& settings, std::string_view typed,
                   TBrokerAddress& broker, std::string& error);
