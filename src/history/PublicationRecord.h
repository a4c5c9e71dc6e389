// The result of a publication check (did the controller publish every pair its
// document declares?), kept in the controller's history beside the write it
// followed, so that the history window and the report can show it later.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TPublicationRecord {
    long long TimeMs = 0;       // when the check ended: UTC milliseconds since 1970
    std::string VersionName;    // the write's version it followed; empty when none
    std::string Broker;         // "host:port" the check listened at
    int Declared = 0;           // pairs (block, MQTT object, topic code) the document declares
    int Seen = 0;               // of them, seen before the time-out
    std::vector<std::string> Missing;  // the pairs not seen, as topic tails "LFT/2/MOD"
    std::string Fault;          // why the check could not run (1251); empty when it ran
};

// Keeps a record in the history folder of a controller's working folder:
// "<version name without .json>.publication", or "<UTC stamp>.publication" when
// it follows no version. Atomic; false with error text when it cannot be written.
bool StorePublicationRecord(std::string_view controllerFolder, const TPublicationRecord& record,
                            std::string& error);
// The newest record by TimeMs; false when there is none.
bool LastPublicationRecord(std::string_view controllerFolder, TPublicationRecord& record);
