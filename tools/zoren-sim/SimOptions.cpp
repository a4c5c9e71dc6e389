/*
 * Turns the simulator's arguments into SimOptions one option at a time; every option except --help
 * and -h takes the next argument as its value. Counts, write-fault counts and the port must be
 * whole decimal numbers within their ranges. Credentials are converted from UTF-8 to 1251 bytes
 * when they are valid UTF-8. A repeated option overwrites the earlier value. Parsing stops at the
 * first bad argument, with an error text.
 */
#include "SimOptions.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/Cp1251.h"

const char* const kSimUsage =
    "usage: zoren-sim [--port N] [--document FILE] [--login L --password P] [--update-dir DIR]\n"
    "  --port N          port on 127.0.0.1 (default 8765; 0 picks a free one)\n"
    "  --document FILE   the stored configuration; written back on every accepted PUT\n"
    "                    (default: a built-in sample kept in memory)\n"
    "  --login L         require HTTP Basic credentials for /configuration\n"
    "  --password P      their password (UTF-8 on the command line, compared as 1251)\n"
    "  --update-dir DIR  serve GET /update/zoren_mqtt/<file> from DIR\n"
    "fleet mode (many controllers; POST /configuration reads, PUT writes):\n"
    "  --fleet N         listen as N controllers on ports N0, N0+1, ... (N0 from --port;\n"
    "                    0 picks free ones); prints one line per controller\n"
    "  --refused K       K of them refuse connections (nothing listens)\n"
    "  --silent K        K accept and never answer\n"
    "  --slow K          K answer at --slow-rate bytes per second (default 2000)\n"
    "  --auth K          K ask for --login/--password (default admin/admin)\n"
    "  --error K         K answer 500 Internal Server Error\n"
    "  --reset K         K reset the connection in the middle of the body\n"
    "  --write-refused K answer every write with a refusal of their own (K, or P% of the fleet)\n"
    "  --write-stale K   K answer writes with success and keep their old document\n"
    "  --register FILE   write a settings file (ZorEN_MQTT.ini) listing the fleet; FILE must not exist\n";

namespace {

// The configurator sends the 1251 bytes of its texts; a terminal gives UTF-8.
std::string CredentialBytes(const std::string& arg) { return IsValidUtf8(arg) ? Utf8ToCp1251(arg) : arg; }

}  // namespace

// options is not reset here, so any field the arguments leave out keeps the value the caller gave
// it.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    bool passwordGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        // The order of this list must match counts[] below. --slow-rate comes last and has no slot
        // in counts[].
        static const char* const kCounts[] = {"--fleet", "--refused", "--silent", "--slow",
                                              "--auth",  "--error",   "--reset",  "--slow-rate"};
        const bool isCount = std::find(std::begin(kCounts), std::end(kCounts), arg) != std::end(kCounts);
        // Anything not listed is unknown, including a stray value with no option before it.
        if (arg != "--port" && arg != "--document" && arg != "--login" && arg != "--password" &&
            arg != "--update-dir" && arg != "--register" && arg != "--write-refused" && arg != "--write-stale" &&
            !isCount) {
            error = "unknown option: " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + arg;
            return false;
        }
        const std::string& value = args[i + 1];
        if (arg == "--write-refused" || arg == "--write-stale") {
            ++i;
            // Only --write-refused accepts a percentage: "25%" gives 25 with percent set. For
            // --write-stale, "25%" fails at *end. A percentage must lie in 0..100, a count in
            // 0..60000.
            const bool percent = arg == "--write-refused" && value.ends_with('%');
            const std::string digits = percent ? value.substr(0, value.size() - 1) : value;
            char* end = nullptr;
            long n = std::strtol(digits.c_str(), &end, 10);
            if (digits.empty() || *end != '\0' || n < 0 || n > (percent ? 100 : 60000)) {
                error = "bad number for " + arg + ": " + value;
                return false;
            }
            if (arg == "--write-stale") {
                options.writeStale = int(n);
            } else {
                options.writeRefused = int(n);
                options.writeRefusedPercent = percent;
            }
            continue;
        }
        ++i;
        if (isCount) {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            // --slow-rate must lie in 1..60000 bytes per second. The other counts may be 0..60000.
            if (value.empty() || *end != '\0' || n < 0 || n > 60000 || (arg == "--slow-rate" && n < 1)) {
                error = "bad number for " + arg + ": " + value;
                return false;
            }
            int* counts[] = {&options.fleet, &options.refused, &options.silent, &options.slow,
                             &options.auth,  &options.error,   &options.reset};
            // For --slow-rate the index would be 7, one past the end of counts[], which is why it
            // is handled first below.
            const auto at = std::find(std::begin(kCounts), std::end(kCounts), arg) - std::begin(kCounts);
            if (arg == "--slow-rate")
                options.slowRate = n;
            else
                *counts[at] = int(n);
            continue;
        }
        if (arg == "--register") {
            options.registerFile = value;
            continue;
        }
        if (arg == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535) {
                error = "bad port: " + value;
                return false;
            }
            options.port = int(port);
        } else if (arg == "--document") {
            options.documentFile = value;
        } else if (arg == "--login") {
            // Text that is not valid UTF-8 is kept as raw bytes.
            options.login = CredentialBytes(value);
        } else if (arg == "--password") {
            options.password = CredentialBytes(value);
            passwordGiven = true;
        } else {
            options.updateDir = value;
        }
    }
    // A password given without a login is rejected. A login given without a password is accepted.
    if (passwordGiven && options.login.empty()) {
        error = "--password needs --login";
        return false;
    }
    return true;
}
