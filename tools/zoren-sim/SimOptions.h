// The simulator's command line.
#pragma once

#include <string>
#include <vector>

struct SimOptions {
    int port = 8765;           // 0: the system picks one
    std::string documentFile;  // native path; empty: the built-in sample, kept in memory
    std::string login;         // 1251 bytes, as the configurator sends them
    std::string password;
    std::string updateDir;  // native path; empty: no update files
    bool help = false;
    // Fleet mode: fleet controllers on ports port, port+1, ... (any free ones for port 0),
    // so many of them showing each fault; registerFile receives a settings file listing them.
    int fleet = 0;
    int refused = 0, silent = 0, slow = 0, auth = 0, error = 0, reset = 0;
    long slowRate = 2000;
    // Controllers that refuse every write with a reply of their own: a count, or a
    // percentage of the fleet when writeRefusedPercent; and ones that accept and keep the old document.
    int writeRefused = 0, writeStale = 0;
    bool writeRefusedPercent = false;
    std::string registerFile;  // native path
};

// Parses the arguments after the program name; false with an error text when
// an option is unknown, lacks its value or has a bad one.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

extern const char* const kSimUsage;
