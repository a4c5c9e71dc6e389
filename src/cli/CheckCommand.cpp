// check: configuration files (or every controller's mqtt.json) through the
// configuration check, one line per finding as compilers print them, or JSON.
#include <string>
#include <vector>

#include "check/CheckRules.h"
#include "check/ConfigChecker.h"
#include "check/RegisterCheck.h"
#include "cli/CliSupport.h"
#include "config/BUILDING_DATA.h"
#include "config/ConfigurationDocument.h"
#include "config/MAIN_DATA.h"
#include "json/TJSONValue.h"
#include "platform/Cp1251.h"
#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// Document text in UTF-8: its bytes when they are valid UTF-8, else read as 1251.
std::string DocumentText(std::string_view bytes) {
    // Bytes that IsValidUtf8 accepts pass through unchanged; any other bytes are taken as 1251 and
    // converted, so a document in either encoding prints readable.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

// Writes UTF-8 text as it is, adding a line feed; unlike cli::Out it does no 1251 conversion, so
// callers convert their 1251 literals first.
void OutUtf8(const std::string& line) { cli::OutBytes(line + "\n"); }

// The short account of one readable document: broker, first building, blocks.
void PrintSummary(const std::string& bytes) {
    TJSONValue root;
    DEVICE_LIST blocks;
    MAIN_DATA main;
    BUILDING_DATA building;
    try {
        TJSONStream stream(bytes);
        root.LoadFromStream(stream, {});
        ReadConfiguration(root, main, building, blocks);
    } catch (const std::exception&) {
        // A failure before the root became an object leaves nothing to show, so nothing is
        // printed; a later failure keeps whatever main, building and blocks already hold.
        if (root.ValueType != TJSONValueType::jtObject)
            return;  // the walk may end early; what it read stands
    }
    int kinds[3] = {0, 0, 0};
    // Counts blocks by kind, using kind as an index 0, 1 or 2 in the order of the SYS, VELT and
    // RUML labels below; kinds 0, 2, 2 print SYS 1, VELT 0, RUML 2.
    for (int i = 0; i < blocks.Count(); ++i) ++kinds[blocks.Get(i)->kind];
    // The building count comes from the raw buildings array, because building holds only the first
    // one; a missing or non-array member counts as zero.
    const TJSONValue* buildings = root.ByPath("buildings");
    const int buildingCount =
        buildings && buildings->ValueType == TJSONValueType::jtArray ? buildings->Count() : 0;
    OutUtf8(Cp1251ToUtf8("Брокер MQTT: "_w) +
            (main.host.empty() ? Cp1251ToUtf8("(не задан)"_w) : DocumentText(main.host)) + ":" +
            std::to_string(main.port));
    std::string line = Cp1251ToUtf8("Зданий: "_w) + std::to_string(buildingCount);
    // The first building's id and connection type are shown only when the array has entries; an
    // empty id prints as a dash.
    if (buildingCount > 0)
        line += Cp1251ToUtf8(", первое: "_w) + (building.id.empty() ? "-" : DocumentText(building.id)) +
                " (" + DocumentText(building.connectionType) + ")";
    OutUtf8(line);
    OutUtf8(Cp1251ToUtf8("Блоков: "_w) + std::to_string(blocks.Count()) + " (SYS " +
            std::to_string(kinds[0]) + ", VELT " + std::to_string(kinds[1]) + ", RUML " +
            std::to_string(kinds[2]) + ")");
}

// One checked document. problem is set when the document could not be read, and it is kept apart
// from findings so unread documents can be counted and reported on their own.
struct TChecked {
    std::string name;  // a controller's name with --all (1251); empty for a file
    std::string file;  // 1251
    std::string problem;
    std::vector<TFinding> findings;
};

// Writes one finding as a JSON object. The text fields go through AppendJsonString, and severity
// is SeverityName's fixed word placed between quotes directly.
void AppendFinding(std::string& out, const TFinding& f) {
    out += "{\"severity\": \"" + std::string(SeverityName(f.Severity)) + "\", \"rule\": ";
    AppendJsonString(out, f.Rule);
    out += ", \"line\": " + std::to_string(f.Line) + ", \"column\": " + std::to_string(f.Column) +
           ", \"endLine\": " + std::to_string(f.EndLine) + ", \"endColumn\": " + std::to_string(f.EndColumn) +
           ", \"offset\": " + std::to_string(f.Offset) + ", \"length\": " + std::to_string(f.Length) +
           ", \"path\": ";
    AppendJsonString(out, f.Path);
    out += ", \"message\": ";
    AppendJsonString(out, f.Message);
    out += ", \"suggestion\": ";
    AppendJsonString(out, f.Suggestion);
    out += "}";
}

// Builds the report by hand: one object per document with counts recomputed from its own findings,
// then the totals that CheckCommand summed with the same CountFindings.
std::string Json(const std::vector<TChecked>& checked, const TFindingCounts& total) {
    std::string out = "{\"files\": [";
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const TChecked& c = checked[i];
        const TFindingCounts n = CountFindings(c.findings);
        // The first entry gets no leading comma, and each entry starts on its own indented line.
        out += i ? ",\n  {" : "\n  {";
        // The controller member appears only for --all rows, the only ones with a name.
        if (!c.name.empty()) {
            out += "\"controller\": ";
            AppendJsonString(out, c.name);
            out += ", ";
        }
        out += "\"file\": ";
        AppendJsonString(out, c.file);
        if (!c.problem.empty()) {
            out += ", \"problem\": ";
            AppendJsonString(out, c.problem);
        }
        out += ", \"errors\": " + std::to_string(n.Errors) + ", \"warnings\": " + std::to_string(n.Warnings) +
               ", \"notes\": " + std::to_string(n.Notes) + ", \"findings\": [";
        for (std::size_t k = 0; k < c.findings.size(); ++k) {
            out += k ? ",\n    " : "\n    ";
            AppendFinding(out, c.findings[k]);
        }
        // An empty findings list closes as [] on the same line; otherwise the closing bracket goes
        // on its own line.
        out += c.findings.empty() ? "]}" : "\n  ]}";
    }
    out += "\n], \"errors\": " + std::to_string(total.Errors) +
           ", \"warnings\": " + std::to_string(total.Warnings) +
           ", \"notes\": " + std::to_string(total.Notes) + "}";
    return out;
}

}  // namespace

int CheckCommand(const cli::Args& args) {
    bool json = false, all = false, strict = false, optionsEnd = false;
    std::vector<std::string> files;
    // Options are recognized only before a bare --. After it every word is a file name, even one
    // starting with -, and a lone - is always taken as a file.
    for (const std::string& a : args) {
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == "--json") {
            json = true;
        } else if (!optionsEnd && a == "--all") {
            all = true;
        } else if (!optionsEnd && a == "--strict") {
            strict = true;
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            return cli::UsageError("check", std::string("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else {
            // File names are converted to 1251, the encoding TChecked.file holds.
            files.push_back(Utf8ToCp1251(a));
        }
    }
    // Either --all or at least one file is required, never both; each breach is a usage error with
    // status kUsage.
    if (all && !files.empty()) return cli::UsageError("check", "--all и имена файлов исключают друг друга"_w);
    if (!all && files.empty()) return cli::UsageError("check", "укажите файл или --all"_w);

    std::vector<TChecked> checked;
    // Filled only when exactly one file was named and read, since the summary is printed only for
    // a lone file.
    std::string onlyBytes;  // the one file's bytes, for its summary
    if (all) {
        // Reading the register only: the settings file is never created or changed here.
        cli::OpenDataFolder();
        ZOREN_OBJECT_LIST list;
        // A register that cannot be read ends the command with kFailure before anything is
        // checked.
        if (!cli::LoadRegister(list)) return cli::kFailure;
        // Each row already carries its controller name, file, problem and findings; the findings
        // are moved because the returned rows are a temporary.
        for (TRegisterCheckRow& row : CheckRegister(list))
            checked.push_back({row.Name, row.File, row.Problem, std::move(row.Findings)});
    } else {
        for (const std::string& file : files) {
            TChecked c{{}, file, {}, {}};
            std::string bytes;
            // A file that cannot be read gets its problem and no findings; it is still added so
            // that it is reported and counted as a problem.
            if (ReadFileToCheck(file, bytes, c.problem)) {
                c.findings = CheckConfigurationDocument(bytes);
                if (files.size() == 1) onlyBytes = std::move(bytes);
            }
            checked.push_back(std::move(c));
        }
    }

    TFindingCounts total;
    // problems counts unread documents. They are left out of the checked count printed below and,
    // for named files, fail the command.
    int problems = 0;
    for (const TChecked& c : checked) {
        const TFindingCounts n = CountFindings(c.findings);
        total.Errors += n.Errors;
        total.Warnings += n.Warnings;
        total.Notes += n.Notes;
        if (!c.problem.empty()) ++problems;
    }
    if (json) {
        cli::OutBytes(Json(checked, total) + "\n");  // already UTF-8
    } else {
        for (const TChecked& c : checked) {
            // A controller without its file is no fault of the check; a file named on the line is.
            if (!c.problem.empty()) {
                if (all)
                    cli::Out(c.name + ": " + c.problem);
                else
                    cli::Err(c.problem);
            }
            // Findings are placed by file, or by controller name when a row has no file, in the
            // form file:line:column: severity: message [rule].
            const std::string where = c.file.empty() ? c.name : c.file;
            for (const TFinding& f : c.findings)
                cli::Out(where + ":" + std::to_string(f.Line) + ":" + std::to_string(f.Column) + ": " +
                         std::string(SeverityName(f.Severity)) + ": " + f.Message + " [" + f.Rule + "]");
        }
        // The summary follows only for a single named file that was read and has no errors;
        // warnings and notes do not prevent it.
        if (!all && checked.size() == 1 && checked[0].problem.empty() && !HasErrors(checked[0].findings))
            PrintSummary(onlyBytes);
        // The checked count leaves out unread documents, so three named files with one unreadable
        // print 2.
        cli::Out(std::string("Проверено: "_w) + std::to_string(checked.size() - problems) +
                 std::string("; ошибок: "_w) + std::to_string(total.Errors) +
                 std::string(", предупреждений: "_w) + std::to_string(total.Warnings) +
                 std::string(", замечаний: "_w) + std::to_string(total.Notes));
    }
    // Errors always fail, and warnings fail only with --strict. Unread documents fail only for
    // named files, because with --all a controller without its file is no check failure. For
    // example, --all with 0 errors, 2 warnings and 1 problem, without --strict, returns kSuccess.
    const bool failed = total.Errors > 0 || (strict && total.Warnings > 0) || (!all && problems > 0);
    return failed ? cli::kFailure : cli::kSuccess;
}
