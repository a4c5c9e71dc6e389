// The register at scale in the real main window: where start-up time goes (settings file,
// register, filling the table, first paint of the table), a column sort until the table is
// painted again, and the save at close. Medians of RUNS fresh windows, each on its own data
// folder with a register of N controllers. Needs a display (offscreen works too).
//
//   zoren_bench_register [--controllers 10000] [--runs 7] [--verbose]
//
// Lines read `register-<N>/<phase> | ours <median> ms | goal <limit> ms | met|not met` (no
// goal: `| -`); the -cpu variants give the process CPU time of the same phase.
#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Median.h"
#include "RegisterText.h"
#include "app/TFormZorenMain.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/AppSettings.h"

namespace {

long long ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Notes the end of each paint of one widget.
class TBenchApplication final : public QApplication {
public:
    using QApplication::QApplication;
    QObject* watched = nullptr;
    bool painted = false;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool result = QApplication::notify(receiver, event);
        if (receiver == watched && event->type() == QEvent::Paint) painted = true;
        return result;
    }
    // Runs the event loop until the watched widget has painted (at most 10 s).
    void WaitForPaint() {
        const long long deadline = ClockNs(CLOCK_MONOTONIC) + 10'000'000'000LL;
        while (!painted && ClockNs(CLOCK_MONOTONIC) < deadline) processEvents(QEventLoop::AllEvents, 5);
    }
};

struct Phase {
    std::vector<double> wall, cpu;
};

class TStopwatch {
public:
    TStopwatch() : wall_(ClockNs(CLOCK_MONOTONIC)), cpu_(ClockNs(CLOCK_PROCESS_CPUTIME_ID)) {}
    void Into(Phase& p) const {
        p.wall.push_back((ClockNs(CLOCK_MONOTONIC) - wall_) / 1e6);
        p.cpu.push_back((ClockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu_) / 1e6);
    }

private:
    long long wall_, cpu_;
};

}  // namespace

int main(int argc, char* argv[]) {
    int controllers = 10000, runs = 7;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--controllers" && i + 1 < argc)
            controllers = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--verbose")
            verbose = true;
    }
    TBenchApplication app(argc, argv);
    std::map<std::string, Phase> phases;
    const std::vector<std::string> order = {"create-window", "read-settings-file", "load-register",
                                            "fill-list",     "show-to-paint",      "sort-name",
                                            "sort-id",       "sort-comment",       "save-at-close"};
    char pattern[] = "/tmp/zoren-bench-register-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    for (int r = 0; r < runs; ++r) {
        const std::string home = root + "/" + std::to_string(r);
        std::filesystem::create_directories(home + "/ZorEN_MQTT");
        std::ofstream(home + "/ZorEN_MQTT/ZorEN_MQTT.ini", std::ios::binary)
            << RegisterText(home + "/ZorEN_MQTT/", controllers);
        setenv("XDG_DATA_HOME", home.c_str(), 1);

        std::unique_ptr<TFormZorenMain> w;
        {
            TStopwatch t;
            w = std::make_unique<TFormZorenMain>();
            t.Into(phases["create-window"]);
        }
        // The pieces of creation, each once more on the same window.
        {
            TStopwatch t;
            OpenIniFile("ZorEN_MQTT.ini");
            t.Into(phases["read-settings-file"]);
        }
        {
            TStopwatch t;
            ObjectList.Load(*IniFile);
            t.Into(phases["load-register"]);
        }
        {
            TStopwatch t;
            w->FillList();
            t.Into(phases["fill-list"]);
        }
        app.watched = w->ListView1->viewport();
        app.painted = false;
        {
            TStopwatch t;
            w->show();
            app.WaitForPaint();
            t.Into(phases["show-to-paint"]);
        }
        w->SelectRow(controllers / 2);
        app.processEvents();
        for (const auto& [column, name] : {std::pair{2, "sort-name"}, {4, "sort-id"}, {6, "sort-comment"}}) {
            app.painted = false;
            TStopwatch t;
            w->ListView1ColumnClick(column);
            app.WaitForPaint();
            t.Into(phases[name]);
        }
        {
            TStopwatch t;
            w->close();
            t.Into(phases["save-at-close"]);
        }
        app.watched = nullptr;
        w.reset();
        app.processEvents();
        std::filesystem::remove_all(home);
        if (verbose) std::fprintf(stderr, "run %d done\n", r + 1);
    }
    std::filesystem::remove_all(root);
    const std::map<std::string, double> goals = {
        {"sort-name", 50}, {"sort-id", 50}, {"sort-comment", 50}, {"save-at-close", 50}};
    for (const std::string& name : order) {
        const Phase& p = phases[name];
        const double wall = Median(p.wall), cpu = Median(p.cpu);
        const auto goal = goals.find(name);
        if (goal == goals.end()) {
            std::printf("register-%d/%s | ours %.1f ms | -\n", controllers, name.c_str(), wall);
        } else {
            std::printf("register-%d/%s | ours %.1f ms | goal %.0f ms | %s\n", controllers, name.c_str(),
                        wall, goal->second, wall <= goal->second ? "met" : "not met");
        }
        std::printf("register-%d/%s-cpu | ours %.1f ms | -\n", controllers, name.c_str(), cpu);
    }
    return 0;
}
