// The commissioning report's content: what the tool knows of each controller
// (its register fields, its mqtt.json read into records of its own, the
// history's last accepted write, the configuration check's findings and the
// last verification of publication), gathered without Qt. Logins and
// passwords are never copied into it: neither the register's nor the
// document's broker and HTTP credentials.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check/ConfigChecker.h"
#include "history/PublicationRecord.h"

struct ZOREN_OBJECT;

// What became of the controller's mqtt.json.
enum class TReportDocumentState {
    NoFolder,    // the register gives the controller no working folder
    NoFile,      // no mqtt.json in it (never read)
    Unreadable,  // the file exists but cannot be read
    Invalid,     // not valid JSON for the tool's reader
    Read,        // read into the records below
};

struct TReportTopic {
    std::string Code;       // "CNN"
    int R = -1;             // parameter number, -1 when not given
    std::string Parameter;  // the block catalogue's line of R; empty when R is not in it
};

struct TReportObject {
    std::string Name;         // "LFT/2"
    std::string DisplayName;  // "Лифт 2"
    std::vector<TReportTopic> Topics;
};

struct TReportBlock {
    int Kind = 0;
    int Address = 0;
    std::string DisplayName;  // "ВЕЛТ-С 3"
    bool Debug = false;
    std::vector<std::string> Settings;  // loop settings or lift alarms in words, one a line
    std::vector<TReportObject> Objects;
};

// The broker connection without its password.
struct TReportBroker {
    std::string Host;
    int Port = 1883;
    std::string User;
    int Qos = 1;
    bool Retain = true;
    std::string WillTopic;
    std::string WillMessage;
    bool AddTimestamp = true;
    bool Buffering = true;
};

struct TReportBuilding {
    std::string Id;
    std::string ConnectionType;
    std::string Ip;
    int Port = 0;
    std::string Serial;
};

// mqtt.json against the history's last write that the controller accepted.
enum class TReportLocalState {
    NoWrite,  // no accepted write in the history
    Same,     // mqtt.json is byte for byte what was accepted
    Differs,  // it has changed since (or is gone)
};

struct TReportController {
    // Register fields.
    std::string Name;
    std::string Ip;
    std::string Comment;
    int MqttId = 0;
    int MqttIndex = 0;

    // The document.
    TReportDocumentState State = TReportDocumentState::NoFile;
    std::string StateError;  // the system's or the reader's text for Unreadable and Invalid
    TReportBroker Broker;
    bool HasBuilding = false;
    TReportBuilding Building;
    std::vector<TReportBlock> Blocks;
    std::string BlocksError;  // the walk stopped at a block (blocks before it are listed)

    // History.
    long long AcceptedWriteMs = 0;  // 0: none
    TReportLocalState Local = TReportLocalState::NoWrite;
    long long RefusedWriteMs = 0;  // a newer write the controller did not accept; 0: none

    // The configuration check (documents that were read or are invalid).
    bool Checked = false;
    std::vector<TFinding> Findings;

    // The last verification of publication.
    bool HasPublication = false;
    TPublicationRecord Publication;
};

struct TReport {
    std::string District;     // 1251, may be empty
    std::string Engineer;     // 1251, may be empty
    long long CreatedMs = 0;  // UTC milliseconds
    std::vector<TReportController> Controllers;
};

// Counts shown on the title page.
struct TReportSummary {
    int Controllers = 0;
    int Read = 0;         // with a configuration read into the report
    int WithoutFile = 0;  // no folder or no mqtt.json
    int Faulty = 0;       // unreadable or invalid mqtt.json
    int Written = 0;      // an accepted write, mqtt.json unchanged since
    int ChangedSinceWrite = 0;
    int NeverWritten = 0;
    int WithErrors = 0;  // the check found errors
    int Published = 0;   // the last verification saw every declared pair
    int PublishedPartly = 0;
    int NotVerified = 0;
};

// Called after each controller; false cancels the building.
using TReportProgress = std::function<bool(int done, int total)>;

// One controller's part of the report, without the checks across controllers:
// the register fields, its mqtt.json (when its folder holds one), the history
// and the publication record. Findings come from BuildReport.
TReportController ReadControllerReport(const ZOREN_OBJECT& controller);

// The report of the given controllers in the given order: each read with
// ReadControllerReport, then all documents checked together, so the rules
// across controllers see the whole scope. False when progress cancelled it.
bool BuildReport(const std::vector<const ZOREN_OBJECT*>& controllers, TReport& report,
                 const TReportProgress& progress = {});

TReportSummary SummarizeReport(const TReport& report);

// The loop setting's words ("Активный пожарный (дымовой)"), or "настройка N"
// for a value outside 0..4 (1251).
std::string LoopSettingText(int value);
