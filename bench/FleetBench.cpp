// Operations over the whole register: 1,000 simulated controllers on loopback
// (one epoll thread, tools/zoren-sim's fleet), each read once (POST, HTTP/1.0,
// into memory, as "Проверить связь ..." does), at caps of 1, 8 and 32
// concurrent exchanges, through TFleetRun against a bare libcurl multi loop
// making the same requests with the same cap, and TFleetEngine alone on this
// thread. One iteration is the whole register, timed on the wall clock (three
// of them per repetition; the repetitions of the three take turns).
// While TFleetRun works, a second thread plays the progress window's event loop:
// every 10 ms it takes the events and applies them to the results, as the
// window's timer does. "gap_max_ms" is the longest one turn of it took (its work
// between two sleeps), "rss_mb" the process's resident size at the end (memory
// should follow the cap, not the register), "cpu_ms" the process's CPU time per
// register (steadier than the wall clock on a loaded machine).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FleetSimulator.h"
#include "SampleDocument.h"
#include "fleet/FleetRun.h"

namespace {

constexpr int kControllers = 1000;
FleetSimulator* fleet = nullptr;
std::vector<ZOREN_OBJECT> controllers;

// CPU time of the whole process (simulator included, the same for both sides).
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void Ours(benchmark::State& state, int cap) {
    double gapMax = 0;
    std::size_t succeeded = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        TFleetProgress progress(TFleetMode::Check, controllers);
        TFleetRun run(TFleetMode::Check, controllers, cap);
        // The window's side, on a thread of its own here, so that the time measured
        // is the work's and not the window's timer period.
        std::thread window([&] {
            auto last = std::chrono::steady_clock::now();
            for (bool done = false; !done;) {
                done = run.Finished();
                for (TFleetEvent& e : run.TakeEvents()) {
                    if (e.finished)
                        progress.Finished(e.row, std::move(e.outcome));
                    else
                        progress.Started(e.row);
                    (void)progress.StateText(e.row);  // the text the window puts into the row
                }
                const auto now = std::chrono::steady_clock::now();
                gapMax = std::max(gapMax, std::chrono::duration<double, std::milli>(now - last).count());
                if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                last = std::chrono::steady_clock::now();
            }
        });
        run.Wait();
        state.PauseTiming();
        window.join();
        succeeded = progress.Succeeded();
        state.ResumeTiming();
    }
    if (succeeded != kControllers) state.SkipWithError("not every controller answered");
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["gap_max_ms"] = gapMax;
    state.counters["rss_mb"] = ResidentMb();
    state.counters["wall_clock"] = 1;
}

// The engine alone on the benchmark's thread: the same exchanges without the
// worker thread, the event queue and the window's side.
void EngineAlone(benchmark::State& state, int cap) {
    std::vector<TFleetRequest> requests;
    for (const ZOREN_OBJECT& c : controllers)
        requests.push_back({"http://" + c.Ip + "/configuration", "", ""});
    std::size_t succeeded = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        succeeded = 0;
        TFleetEngine engine;
        engine.MaxConnections = cap;
        engine.OnFinish = [&](std::size_t, TFleetReply& reply) { succeeded += reply.result.ok ? 1 : 0; };
        engine.Run(requests);
    }
    if (succeeded != kControllers) state.SkipWithError("not every controller answered");
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["wall_clock"] = 1;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Bare {
    CURL* easy;
    std::string body;
    curl_slist* headers;
};

void BareMulti(benchmark::State& state, int capArg) {
    const std::size_t cap = static_cast<std::size_t>(capArg);
    std::size_t succeeded = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        succeeded = 0;
        CURLM* multi = curl_multi_init();
        std::vector<Bare*> running;
        std::size_t next = 0;
        while (next < controllers.size() || !running.empty()) {
            while (next < controllers.size() && running.size() < cap) {
                auto* b = new Bare{curl_easy_init(), {}, nullptr};
                b->headers = curl_slist_append(curl_slist_append(nullptr, "Expect:"), "Content-Type:");
                const std::string url = "http://" + controllers[next++].Ip + "/configuration";
                curl_easy_setopt(b->easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(b->easy, CURLOPT_PROXY, "");
                curl_easy_setopt(b->easy, CURLOPT_NOSIGNAL, 1L);
                curl_easy_setopt(b->easy, CURLOPT_HTTPHEADER, b->headers);
                curl_easy_setopt(b->easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
                curl_easy_setopt(b->easy, CURLOPT_POST, 1L);
                curl_easy_setopt(b->easy, CURLOPT_POSTFIELDSIZE, 0L);
                curl_easy_setopt(b->easy, CURLOPT_POSTFIELDS, "");
                curl_easy_setopt(b->easy, CURLOPT_WRITEFUNCTION, Collect);
                curl_easy_setopt(b->easy, CURLOPT_WRITEDATA, &b->body);
                curl_easy_setopt(b->easy, CURLOPT_PRIVATE, b);
                curl_multi_add_handle(multi, b->easy);
                running.push_back(b);
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
                if (m->msg != CURLMSG_DONE) continue;
                Bare* b = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &b);
                long status = 0;
                curl_easy_getinfo(b->easy, CURLINFO_RESPONSE_CODE, &status);
                if (m->data.result == CURLE_OK && status == 200) ++succeeded;
                curl_multi_remove_handle(multi, b->easy);
                curl_easy_cleanup(b->easy);
                curl_slist_free_all(b->headers);
                running.erase(std::find(running.begin(), running.end(), b));
                delete b;
            }
            if (next < controllers.size() && running.size() < cap) continue;
            if (!running.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_cleanup(multi);
    }
    if (succeeded != kControllers) state.SkipWithError("not every controller answered");
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["rss_mb"] = ResidentMb();
    state.counters["wall_clock"] = 1;
    state.counters["target"] = 1 / 1.2;  // ours at most 1.2 times the bare loop's time
}

}  // namespace

int main(int argc, char** argv) {
    // The three ways take turns, repetition by repetition, instead of each running
    // all its repetitions in a row: a change in the machine's load (builds of its
    // other users) then falls on each alike, and the ratio of medians holds.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string(a).find("random_interleaving") != std::string::npos; }))
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    FleetSimOptions options;
    options.count = kControllers;
    options.document = std::string(kSampleDocument);
    FleetSimulator sim(options);
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    fleet = &sim;
    for (const FleetController& c : sim.Controllers()) {
        ZOREN_OBJECT o;
        o.Ip = "127.0.0.1:" + std::to_string(c.port);
        controllers.push_back(o);
    }
    std::fprintf(stderr, "bench: %d controllers, document %zu bytes\n", kControllers,
                 sim.Controllers()[0].document.size());
    {
        // One pass before the timed ones, so that the first case does not pay for the
        // simulator's and the kernel's first connections on a thousand ports.
        TFleetRun warmUp(TFleetMode::Check, controllers, 32);
        warmUp.Wait();
    }
    for (int cap : {1, 8, 32}) {
        const std::string group = "fleet/read-1000-cap" + std::to_string(cap) + "/";
        using Fn = void (*)(benchmark::State&, int);
        const std::pair<const char*, Fn> impls[] = {
            {"TFleetRun", Ours}, {"libcurl-multi", BareMulti}, {"TFleetEngine-alone", EngineAlone}};
        for (const auto& [impl, fn] : impls)
            benchmark::RegisterBenchmark((group + impl).c_str(), fn, cap)
                ->Iterations(3)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("max", [](const std::vector<double>& v) {
                    return *std::max_element(v.begin(), v.end());
                });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fleet = nullptr;
    return 0;
}
