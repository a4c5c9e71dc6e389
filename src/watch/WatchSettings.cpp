/*
 * Reads and writes one controller's watch settings in the settings file, and turns the document's
 * broker plus an optional typed address into the address a watch connects to. ReadWatchSettings
 * and WriteWatchSettings share the section name built by Section. ResolveBroker fills a
 * TBrokerAddress from the document. It then lets ParseBrokerAddress overwrite only the host and
 * port from the typed or saved address, and checks the result.
 */
#include "watch/WatchSettings.h"

#include "config/MAIN_DATA.h"
#include "platform/Cp1251.h"
#include "storage/TFastIniFile.h"

namespace {

// Each controller gets a section of its own, e.g. "Watch K1" for a controller named "K1".
std::string Section(std::string_view name) { return "Watch " + std::string(name); }

}  // namespace

TWatchSettings ReadWatchSettings(const TFastIniFile& ini, std::string_view controllerName) {
    const std::string section = Section(controllerName);
    TWatchSettings s;
    s.Broker = ini.ReadString(section, "Broker", "");
    s.Subscription = ini.ReadString(section, "Subscription", "");
    s.Tls = ini.ReadInteger(section, "Tls", 0) != 0;
    s.CaFile = ini.ReadString(section, "CaFile", "");
    // A stored time-out outside 1..86400 s falls back to 60: 0 or 90000 both read as 60. The range
    // is the same one the window's spin box allows.
    const int timeout = ini.ReadInteger(section, "TimeoutS", 60);
    s.TimeoutS = timeout > 0 && timeout <= 86400 ? timeout : 60;
    return s;
}

void WriteWatchSettings(TFastIniFile& ini, std::string_view controllerName, const TWatchSettings& settings) {
    const std::string section = Section(controllerName);
    ini.WriteString(section, "Broker", settings.Broker);
    ini.WriteString(section, "Subscription", settings.Subscription);
    ini.WriteInteger(section, "Tls", settings.Tls ? 1 : 0);
    ini.WriteString(section, "CaFile", settings.CaFile);
    ini.WriteInteger(section, "TimeoutS", settings.TimeoutS);
}

std::string TBrokerAddress::Text() const {
    // Any ':' in the host marks an IPv6 address, which needs brackets before the port: host "::1"
    // with port 1883 gives "[::1]:1883", while "broker" gives "broker:1883".
    const bool v6 = Host.find(':') != std::string::npos;
    return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

bool ParseBrokerAddress(std::string_view text, std::string& host, int& port) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string_view h = text, p;
    // "[v6]" or "[v6]:port": the host is what lies between the brackets. Anything after ']' must
    // be ':' followed by a non-empty port, so "[::1]x" and "[::1]:" are both rejected.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        h = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            p = rest.substr(1);
            if (p.empty()) return false;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // Two or more colons without brackets can only be an IPv6 address with no port, e.g.
        // "fe80::1", so the whole text is the host and the port is left as it came in.
        if (text.find(':') != colon) {
            h = text;  // a bare IPv6 address
        } else {
            h = text.substr(0, colon);
            p = text.substr(colon + 1);
            if (p.empty()) return false;
        }
    }
    if (h.empty() || h.find_first_of(" /") != std::string_view::npos) return false;
    // Starting from the caller's port lets "host" alone keep the port the caller already had, e.g.
    // the document's.
    int value = port;
    if (!p.empty()) {
        // At most five digits keeps std::stoi inside int, and the range check then rejects "0" and
        // "70000".
        if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string_view::npos) return false;
        value = std::stoi(std::string(p));
        if (value < 1 || value > 65535) return false;
    }
    // host and port are written only on success, so on a false return the caller's values stay
    // untouched.
    host.assign(h);
    port = value;
    return true;
}

bool ResolveBroker(const MAIN_DATA& document, const TWatchSettings& settings, std::string_view typed,
                   TBrokerAddress& broker, std::string& error) {
    // Username, password, TLS and CA file always come from the document and settings. Only host
    // and port can be replaced by a typed address.
    broker = TBrokerAddress{};
    broker.Host = document.host;
    broker.Port = document.port;
    broker.Username = document.username;
    broker.Password = document.password;
    broker.Tls = settings.Tls;
    broker.CaFile = settings.CaFile;
    // An address typed for this run wins over the one saved in the settings. When both are empty,
    // the document's host and port stand.
    const std::string_view address = !typed.empty() ? typed : std::string_view(settings.Broker);
    if (!address.empty() && !ParseBrokerAddress(address, broker.Host, broker.Port)) {
        error = std::string("Неверный адрес брокера: "_w) + std::string(address);
        return false;
    }
    if (broker.Host.empty()) {
        error = std::string("Адрес брокера не задан: в конфигурации нет mqtt/host"_w);
        return false;
    }
    if (broker.Port < 1) {
        error = std::string("Неверный порт брокера: "_w) + std::to_string(broker.Port);
        return false;
    }
    return true;
}
