// report: the commissioning report of named controllers or of the whole
// register, as HTML (core only) or as PDF (Qt Gui on the offscreen platform).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "report/ReportHtml.h"
#include "report/ReportModel.h"

#ifdef ZOREN_CLI_PDF
#include <QGuiApplication>

#include "report/ReportPdf.h"
#endif

namespace {

// Not constexpr: clang 14 crashes while evaluating a string made from a code-page literal.
std::string CpText(std::string_view s) { return std::string(s); }

// Picked from the output file's extension, never from an option.
enum class TFormat { Html, Pdf };

// Lowers only the characters taken from s and compares them with tail as given, so tail must be
// lower case. "Report.PDF" matches ".pdf", but a tail of ".PDF" would never match.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), s.end() - tail.size(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

#ifdef ZOREN_CLI_PDF
// Qt's own notes (no runtime folder, font cache) are no business of a script.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Every Qt message below critical is dropped; critical and fatal ones go to standard error,
    // converted from UTF-8 to the code page.
    if (type == QtCriticalMsg || type == QtFatalMsg) cli::Err(Utf8ToCp1251(message.toStdString()));
}

TReportPdfResult WritePdf(const TReport& report, const std::string& file) {
    // Installed before the application is built, so its startup messages pass through the filter
    // too.
    qInstallMessageHandler(QuietQt);
    // No display is needed: the offscreen platform gives the fonts and the PDF engine.
    int argc = 3;
    char name[] = "zoren-cli", option[] = "-platform", platform[] = "offscreen";
    char* argv[] = {name, option, platform, nullptr};
    QGuiApplication application(argc, argv);
    return WriteReportPdf(report, file);
}
#endif

}  // namespace

// --names opens a list that takes bare words until another option closes it. Unlike the other
// commands, no "--" ends option parsing here: any word longer than one character that starts with
// '-' is an option or an error.
int ReportCommand(const cli::Args& args) {
    std::vector<std::string> names;
    bool all = false, namesGiven = false, inNames = false;
    std::string output, district, engineer;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // --all closes an open name list, so a bare word after it is an extra argument.
        if (a == "--all") {
            all = true;
            inNames = false;
        } else if (a == "--names") {
            namesGiven = inNames = true;
        } else if (a == "-o" || a == "--output") {
            inNames = false;
            if (!value(output)) return cli::UsageError("report", "после -o укажите файл"_w);
        } else if (a == "--district" || a == "--engineer") {
            inNames = false;
            if (!value(a == "--district" ? district : engineer))
                return cli::UsageError("report", CpText("после "_w) + a + CpText(" укажите текст"_w));
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError("report", CpText("неизвестный параметр: "_w) + Utf8ToCp1251(a));
        } else if (inNames) {
            names.push_back(a);
        } else {
            return cli::UsageError("report", CpText("лишний параметр: "_w) + Utf8ToCp1251(a));
        }
    }
    // Exactly one of --all and --names is needed: both or neither is the same usage error.
    if (all == namesGiven) return cli::UsageError("report", "укажите --names ИМЯ ... или --all"_w);
    if (namesGiven && names.empty())
        return cli::UsageError("report", "после --names укажите имена контроллеров"_w);
    if (output.empty())
        return cli::UsageError("report", "укажите файл отчёта: -o ФАЙЛ.pdf или -o ФАЙЛ.html"_w);
    TFormat format;
    if (EndsWithNoCase(output, ".pdf"))
        format = TFormat::Pdf;
    else if (EndsWithNoCase(output, ".html") || EndsWithNoCase(output, ".htm"))
        format = TFormat::Html;
    else
        return cli::UsageError("report", "файл отчёта должен оканчиваться на .pdf или .html"_w);

    cli::OpenDataFolder();
    ZOREN_OBJECT_LIST list;
    if (!cli::LoadRegister(list)) return cli::kFailure;
    std::vector<const ZOREN_OBJECT*> controllers;
    // --all takes every record in register order. Named controllers keep the order given,
    // duplicates included, and the first name FindController does not resolve ends the command
    // with failure.
    if (all) {
        for (int i = 0; i < list.Count(); ++i) controllers.push_back(list.Get(i));
    } else {
        for (const std::string& name : names) {
            const ZOREN_OBJECT* c = cli::FindController(list, name);
            if (!c) return cli::kFailure;
            controllers.push_back(c);
        }
    }

    TReport report;
    report.District = Utf8ToCp1251(district);
    report.Engineer = Utf8ToCp1251(engineer);
    // Milliseconds since the epoch on the system clock.
    report.CreatedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    BuildReport(controllers, report);
    const std::string file = Utf8ToCp1251(output);
    // Shared by both formats: HTML closes the bracket at once, while PDF first appends the page
    // count.
    std::string done = CpText("Отчёт записан: "_w) + file + CpText(" (контроллеров: "_w) +
                       std::to_string(controllers.size());
    if (format == TFormat::Html) {
        std::string error;
        if (!WriteReportHtml(report, file, error)) {
            cli::Err(error);
            return cli::kFailure;
        }
        cli::Out(done + ")");
        return cli::kSuccess;
    }
#ifdef ZOREN_CLI_PDF
    const TReportPdfResult r = WritePdf(report, file);
    if (!r.ok) {
        cli::Err(r.error);
        return cli::kFailure;
    }
    cli::Out(done + CpText(", страниц: "_w) + std::to_string(r.pages) + ")");
    return cli::kSuccess;
#else
    // A .pdf name passes argument parsing in any build, so in a build without PDF it fails only
    // here, after the register has been loaded and the report built.
    cli::Err("Эта сборка zoren-cli не умеет PDF: укажите файл .html"_w);
    return cli::kFailure;
#endif
}
