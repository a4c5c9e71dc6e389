// The report of 500 controllers, each with a 2-page configuration (the test
// suite's mqtt.json: 5 blocks, 18 MQTT objects): gathering the content, the
// HTML, and the PDF as the command makes it (the user's wait, in wall time),
// against the plain way of Qt: the whole HTML in one QTextDocument printed
// to a QPdfWriter.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT.h"
#include "report/ReportHtml.h"
#include "report/ReportModel.h"
#include "report/ReportPdf.h"

namespace {

constexpr int kControllers = 500;

// Builds a temporary district once: a fresh folder holding one subfolder per controller, each with
// its own copy of the test configuration, so the report reads 500 separate files.
class TDistrict {
public:
    TDistrict() {
        // mkdtemp replaces the trailing XXXXXX in place, so it is given the string's own writable
        // buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "zoren-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::ifstream in(std::string(ZOREN_SOURCE_DIR) + "/tests/data/mqtt.json", std::ios::binary);
        std::stringstream document;
        document << in.rdbuf();
        for (int i = 0; i < kControllers; ++i) {
            auto c = std::make_unique<ZOREN_OBJECT>();
            c->Name = std::string("Контроллер "_w) + std::to_string(i + 1);
            c->Ip = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            c->MqttId = 1000 + i;
            c->Path = folder_ + "/c" + std::to_string(i);
            std::filesystem::create_directories(c->Path);
            std::ofstream(c->Path + "/mqtt.json", std::ios::binary) << document.str();
            controllers_.push_back(std::move(c));
        }
    }
    // Removes the folder with every controller's file and the reports written into it.
    ~TDistrict() { std::filesystem::remove_all(folder_); }

    std::vector<const ZOREN_OBJECT*> All() const {
        std::vector<const ZOREN_OBJECT*> all;
        for (const auto& c : controllers_) all.push_back(c.get());
        return all;
    }
    std::string Out(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
    std::vector<std::unique_ptr<ZOREN_OBJECT>> controllers_;
};

// Function-local static: the district is built on first use, shared by every benchmark and removed
// at program exit.
TDistrict& District() {
    static TDistrict district;
    return district;
}

// Gathers the content anew on each call, so the callers that loop over it time the gathering as
// well.
TReport Report() {
    TReport report;
    report.District = "Район"_w;
    BuildReport(District().All(), report);
    return report;
}

void Gather(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Report());
}

// Only the writing is timed here: the report is gathered once, before the loop.
void Html(benchmark::State& state) {
    const TReport report = Report();
    std::string error;
    for (auto _ : state) WriteReportHtml(report, District().Out("report.html"), error);
}

void PdfOurs(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        const TReport report = Report();
        // The PDF run includes gathering, as the command does; "pages" keeps the count from the
        // last iteration.
        pages = WriteReportPdf(report, District().Out("report.pdf")).pages;
    }
    state.counters["pages"] = pages;
}

// One document of the whole report, as QTextDocument::print lays it out.
void PdfPlainQt(benchmark::State& state) {
    for (auto _ : state) {
        const std::string html = ReportHtml(Report());
        QTextDocument doc;
        doc.setHtml(QString::fromStdString(html));
        QPdfWriter pdf(QString::fromStdString(District().Out("plain.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&pdf);
    }
}

}  // namespace

BENCHMARK(Gather)->Name("report/500/gather")->Unit(benchmark::kMillisecond);
BENCHMARK(Html)->Name("report/500/html")->Unit(benchmark::kMillisecond);
// Real time plus the CPU of the whole process, over exactly one iteration.
BENCHMARK(PdfOurs)
    ->Name("report/500/pdf*")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK(PdfPlainQt)
    ->Name("report/500/pdf-qt-print*")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    // Qt gets its own arguments, selecting the offscreen platform so no display is needed; the
    // command line goes only to the benchmark library.
    int qargc = 3;
    char name[] = "zoren_bench_report", option[] = "-platform", platform[] = "offscreen";
    char* qargv[] = {name, option, platform, nullptr};
    QGuiApplication application(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
