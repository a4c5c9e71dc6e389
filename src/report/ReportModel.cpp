/*
 * Builds the report model from register records. For each controller it reads mqtt.json from the
 * record's folder and parses it into its own MAIN_DATA, BUILDING_DATA and DEVICE_LIST. These
 * become broker, building, block, MQTT object and topic rows. It then asks the configuration
 * history for the newest accepted or refused write, compares the written text with the file, and
 * fetches the last publication check. BuildReport does this for a list of records, runs
 * CheckRegisterDocuments over all the gathered documents together, and strips credentials from the
 * findings; SummarizeReport counts the outcomes for the title page.
 */
#include "report/ReportModel.h"

#include <algorithm>
#include <string_view>

#include "config/BUILDING_DATA.h"
#include "config/ConfigurationDocument.h"
#include "config/DEVICE_LIST.h"
#include "config/DEVICE_RUML.h"
#include "config/DEVICE_VELT.h"
#include "config/MAIN_DATA.h"
#include "exchange/ConfigExchange.h"
#include "history/ConfigHistory.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT.h"

namespace {

// Not constexpr: clang 14 crashes while evaluating a string made from a code-page literal.
std::string CpText(std::string_view s) { return std::string(s); }

// Drops trailing bytes up to and including the space, which covers blanks and control characters.
// The unsigned cast keeps 1251 letters, which lie above 127, from counting as negative and being
// dropped.
std::string TrimRight(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

// One line per loop whose type is set, numbered from 1 by position; -1 marks a slot that is
// skipped. Example: loopType {1, -1, 3} gives lines for loops 1 and 3 only. When no loop is set, a
// single note line is returned so the cell is never empty.
std::vector<std::string> LoopSettings(const DEVICE_VELT& block) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < block.loopType.size(); ++i) {
        if (block.loopType[i] == -1) continue;
        lines.push_back(CpText("Шлейф "_w) + std::to_string(i + 1) + ": " +
                        LoopSettingText(block.loopType[i]));
    }
    if (lines.empty()) lines.emplace_back("Настройки шлейфов не заданы"_w);
    return lines;
}

std::vector<std::string> LiftAlarms(const DEVICE_RUML& block) {
    std::vector<std::string> lines;
    for (const LIFT_ALARM& a : block.alarms) {
        // Entries with lift 0 are skipped.
        if (a.lift == 0) continue;
        std::string line = CpText("Лифт "_w) + std::to_string(a.lift) + CpText(", авария "_w) +
                           std::to_string(a.alarmNumber) + ": ";
        // Alarm text is shown in guillemets, or as a fixed no-text phrase when it is empty.
        line += a.text.empty() ? CpText("без текста"_w) : CpText("«"_w) + a.text + CpText("»"_w);
        line += CpText(" (флаг "_w) + std::to_string(a.flag) + "; " + std::to_string(a.value1) + ", " +
                std::to_string(a.value2) + ", " + std::to_string(a.value3) + ")";
        lines.push_back(std::move(line));
    }
    if (lines.empty()) lines.emplace_back("Аварии лифтов не заданы"_w);
    return lines;
}

// Turns one configured block into its report row: kind, address, name and debug flag, settings
// lines for the kinds that have them, and the MQTT objects. Each topic's parameter is looked up in
// the block's own catalogue.
TReportBlock BlockReport(const DEVICE& block) {
    TReportBlock b;
    b.Kind = block.kind;
    b.Address = block.addr;
    b.DisplayName = block.DisplayName();
    b.Debug = block.debug;
    // Only loop-type and lift-alarm blocks get settings lines; any other kind keeps an empty list.
    if (const auto* velt = dynamic_cast<const DEVICE_VELT*>(&block)) b.Settings = LoopSettings(*velt);
    if (const auto* ruml = dynamic_cast<const DEVICE_RUML*>(&block)) b.Settings = LiftAlarms(*ruml);
    TParamList catalogue;
    block.FillParamList(catalogue);
    for (int i = 0; i < block.topics.Count(); ++i) {
        const MQT_OBJ& object = *block.topics.Get(i);
        TReportObject o{object.name, object.DisplayName(), {}};
        for (int k = 0; k < object.topics.Count(); ++k) {
            const TOPIC& topic = *object.topics.Get(k);
            TReportTopic t{topic.name, topic.r, {}};
            // The first catalogue line whose Tag equals the topic's r gives the parameter text.
            // With no match, Parameter stays empty, which the HTML shows as missing from the
            // catalogue when r is set.
            const auto line = std::find_if(catalogue.begin(), catalogue.end(),
                                           [&](const TParamLine& l) { return l.Tag == topic.r; });
            if (line != catalogue.end()) t.Parameter = TrimRight(line->Text);
            o.Topics.push_back(std::move(t));
        }
        b.Objects.push_back(std::move(o));
    }
    return b;
}

// Parses the document and fills the controller's configuration rows. A JSON syntax error sets the
// state to Invalid and stops. An error while interpreting the parsed tree is kept as BlocksError
// while the state stays Read; broker, building and blocks then come from whatever the records held
// when it was thrown.
void ReadDocument(std::string_view bytes, TReportController& c) {
    TJSONValue root;
    try {
        TJSONStream stream(bytes);
        root.LoadFromStream(stream, {});
    } catch (const EJSONException& e) {
        c.State = TReportDocumentState::Invalid;
        c.StateError = e.what();
        return;
    }
    c.State = TReportDocumentState::Read;
    // Records of the report's own: the windows' MainData and BuildingData stay as they are.
    MAIN_DATA main;
    main.Reset();
    BUILDING_DATA building;
    building.Reset();
    DEVICE_LIST blocks;
    try {
        ReadConfiguration(root, main, building, blocks);
    } catch (const EJSONException& e) {
        c.BlocksError = e.what();
    }
    c.Broker = {main.host,      main.port,        main.username,     main.qos,      main.retain,
                main.willTopic, main.willMessage, main.addTimestamp, main.buffering};
    const TJSONValue* buildings = root.ByPath("buildings");
    // A building is reported only when buildings exists and GetByIndex(0) returns non-null;
    // otherwise Building is left as constructed.
    c.HasBuilding = buildings && buildings->GetByIndex(0);
    if (c.HasBuilding)
        c.Building = {building.id, building.connectionType, building.ip, building.port, building.serial};
    for (int i = 0; i < blocks.Count(); ++i) c.Blocks.push_back(BlockReport(*blocks.Get(i)));
}

// Walks write versions newest first. Refused writes met before the first accepted one set
// RefusedWriteMs once, to the newest of them. The first accepted write sets AcceptedWriteMs and
// Local and ends the walk, so older entries are ignored. Without any accepted write, Local is
// NoWrite.
void ReadHistory(const std::string& folder, const std::string* document, TReportController& c) {
    const TConfigHistory history(folder);
    for (const THistoryVersion& v : history.Versions()) {  // newest first
        if (v.Source != THistorySource::Write) continue;
        if (!v.Accepted) {
            if (c.RefusedWriteMs == 0) c.RefusedWriteMs = v.TimeMs;
            continue;
        }
        c.AcceptedWriteMs = v.TimeMs;
        std::string written, error;
        // Same requires a document, a readable history copy and byte-equal text. A missing or
        // unreadable file therefore gives Differs whenever an accepted write exists.
        const bool same = document && history.ReadDocument(v, written, error) && written == *document;
        c.Local = same ? TReportLocalState::Same : TReportLocalState::Differs;
        return;
    }
    c.Local = TReportLocalState::NoWrite;
}

// A finding's message may quote the document; a credential never reaches the report.
void ScrubSecrets(std::string& text, const std::vector<std::string>& secrets) {
    // Replaces each occurrence of a secret of three or more bytes with ***; empty and shorter
    // secrets are skipped. The search resumes three bytes past the start of the replacement, just
    // after the inserted ***, so inserted text is never searched again. Example: the secret abcd
    // turns key=abcd;abcd into key=***;***.
    for (const std::string& s : secrets) {
        if (s.size() < 3) continue;  // shorter ones would mangle ordinary words and numbers
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3))
            text.replace(at, s.size(), "***");
    }
}

// Collects the secrets for one controller: the register's Login and Password and, when the
// document parses, the broker password and the HTTP login and password from it. An unparsable
// document yields only the register's two.
std::vector<std::string> Secrets(const ZOREN_OBJECT& controller, std::string_view document) {
    std::vector<std::string> secrets{controller.Login, controller.Password};
    TJSONValue root;
    try {
        TJSONStream stream(document);
        root.LoadFromStream(stream, {});
    } catch (const EJSONException&) {
        return secrets;
    }
    MAIN_DATA main;
    main.LoadFromJson(root);
    secrets.push_back(main.password);
    secrets.push_back(main.httpLogin);
    secrets.push_back(main.httpPassword);
    return secrets;
}

// Reads one record into a report row. bytes, when given, receives the raw document so that
// BuildReport can check it without reading the file again.
TReportController ReadController(const ZOREN_OBJECT& controller, std::string* bytes) {
    TReportController c;
    c.Name = controller.Name;
    c.Ip = controller.Ip;
    c.Comment = controller.Comment;
    c.MqttId = controller.MqttId;
    c.MqttIndex = controller.MqttIndex;
    // Without a folder nothing else is read: no file, history or publication.
    if (controller.Path.empty()) {
        c.State = TReportDocumentState::NoFolder;
        return c;
    }
    const std::string file = ConfigurationFile(controller.Path);
    std::string document, error;
    bool have = false;
    if (!fs1251::FileExists(file)) {
        c.State = TReportDocumentState::NoFile;
    } else if (!fs1251::ReadWholeFile(file, document, error)) {
        c.State = TReportDocumentState::Unreadable;
        c.StateError = error;
    } else {
        have = true;
        ReadDocument(document, c);
    }
    // History and publication are read even when the file is missing or unreadable; the document
    // is passed only when it was read.
    ReadHistory(controller.Path, have ? &document : nullptr, c);
    c.HasPublication = LastPublicationRecord(controller.Path, c.Publication);
    if (bytes && have) *bytes = std::move(document);
    return c;
}

}  // namespace

// Text for a loop type code: 0 to 4 have names, and any other value is shown as a numbered
// setting.
std::string LoopSettingText(int value) {
    switch (value) {
        case 0:
            return CpText("Не используется (всегда норма)"_w);
        case 1:
            return CpText("Активный пожарный (дымовой)"_w);
        case 2:
            return CpText("Пассивный пожарный"_w);
        case 3:
            return CpText("Нормально разомкнутый"_w);
        case 4:
            return CpText("Нормально замкнутый"_w);
        default:
            return CpText("настройка "_w) + std::to_string(value);
    }
}

// Single-controller form; it skips the register-wide check that BuildReport runs.
TReportController ReadControllerReport(const ZOREN_OBJECT& controller) {
    return ReadController(controller, nullptr);
}

// Clears report and refills it in the order of controllers. documents gathers each record's raw
// bytes and identifiers in the same order, so findings[i] belongs to report.Controllers[i].
bool BuildReport(const std::vector<const ZOREN_OBJECT*>& controllers, TReport& report,
                 const TReportProgress& progress) {
    report.Controllers.clear();
    report.Controllers.reserve(controllers.size());
    std::vector<TRegisterDocument> documents;
    documents.reserve(controllers.size());
    const int total = static_cast<int>(controllers.size());
    for (const ZOREN_OBJECT* controller : controllers) {
        TRegisterDocument d;
        report.Controllers.push_back(ReadController(*controller, &d.Bytes));
        const TReportController& c = report.Controllers.back();
        d.Name = controller->Name;
        d.MqttId = controller->MqttId;
        d.MqttIndex = controller->MqttIndex;
        // Invalid JSON still counts as a document and goes to the check; missing, unreadable or
        // folderless ones do not.
        d.HasDocument = c.State == TReportDocumentState::Read || c.State == TReportDocumentState::Invalid;
        documents.push_back(std::move(d));
        // progress gets the number done and the total after each controller. Returning false stops
        // at once: report is left partly filled and unchecked, and the call returns false.
        if (progress && !progress(static_cast<int>(report.Controllers.size()), total)) return false;
    }
    const std::vector<std::vector<TFinding>> findings = CheckRegisterDocuments(documents);
    // The loop stops at the shorter of the two lists.
    for (std::size_t i = 0; i < report.Controllers.size() && i < findings.size(); ++i) {
        TReportController& c = report.Controllers[i];
        if (!documents[i].HasDocument) continue;
        c.Checked = true;
        c.Findings = findings[i];
        // Secrets are gathered per controller and scrubbed from both the message and the
        // suggestion.
        const std::vector<std::string> secrets = Secrets(*controllers[i], documents[i].Bytes);
        for (TFinding& f : c.Findings) {
            ScrubSecrets(f.Message, secrets);
            ScrubSecrets(f.Suggestion, secrets);
        }
    }
    return true;
}

// Counts each controller once in each of three groupings: document state, write state and
// publication. NoFolder and NoFile both count as without a file, and Unreadable and Invalid as
// faulty. Publication counts as Published only when seen is at least declared and nothing is
// missing. Example: 4 of 4 with one name in Missing counts as partly published.
TReportSummary SummarizeReport(const TReport& report) {
    TReportSummary s;
    for (const TReportController& c : report.Controllers) {
        ++s.Controllers;
        switch (c.State) {
            case TReportDocumentState::Read:
                ++s.Read;
                break;
            case TReportDocumentState::NoFolder:
            case TReportDocumentState::NoFile:
                ++s.WithoutFile;
                break;
            case TReportDocumentState::Unreadable:
            case TReportDocumentState::Invalid:
                ++s.Faulty;
                break;
        }
        switch (c.Local) {
            case TReportLocalState::NoWrite:
                ++s.NeverWritten;
                break;
            case TReportLocalState::Same:
                ++s.Written;
                break;
            case TReportLocalState::Differs:
                ++s.ChangedSinceWrite;
                break;
        }
        if (HasErrors(c.Findings)) ++s.WithErrors;
        if (!c.HasPublication)
            ++s.NotVerified;
        else if (c.Publication.Seen >= c.Publication.Declared && c.Publication.Missing.empty())
            ++s.Published;
        else
            ++s.PublishedPartly;
    }
    return s;
}
