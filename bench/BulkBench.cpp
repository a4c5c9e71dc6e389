// Group edits and staged writes over 1,000 controllers.
// - bulk/preview-1000: one edit (a will topic from a template) planned over
//   1,000 mqtt.json on disk, the check run before and after, as "Просмотр" does.
// - bulk/write-1000-capN: 1,000 simulated controllers (tools/zoren-sim's fleet
//   on loopback) each written once (PUT, HTTP/1.1, the document as body), at
//   caps 1, 8 and 32: TBulkWriteRun (the engine on its worker, each reply kept
//   in the history, the events taken by a second thread as the window's timer
//   does) against a bare libcurl multi loop doing the same PUTs with the same
//   cap, and TFleetEngine alone. The controllers' folders (and so the history)
//   live under BENCH_BULK_DIR (default /dev/shm when it exists), so the disk's
//   fsync does not hide the exchanges; "cpu_ms" is the process's CPU per run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FleetSimulator.h"
#include "SampleDocument.h"
#include "bulk/BulkEdit.h"
#include "bulk/BulkWriteRun.h"
#include "exchange/ConfigExchange.h"
#include "fleet/FleetEngine.h"
#include "history/HistoryRecording.h"
#include "platform/FileSystem.h"

namespace {

// Both the simulator's fleet size and the count every write benchmark must reach in accepted
// replies before it reports a result.
constexpr int kControllers = 1000;
// Filled once in main before any benchmark is registered, then only read; Preview plans over it
// and PrepareBulkWrite turns it into items.
std::vector<ZOREN_OBJECT> controllers;
// Built after each controller's folder holds its document. The bare loop hands
// item.Document.data() to libcurl without a copy, so these globals must outlive every transfer.
std::vector<TBulkWriteItem> items;

// User plus system time of the whole process, so threads other than the benchmark's count too;
// e.g. 1 s user, 0.5 s system and 250000 us more give 1750 ms.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Times the planning alone; target_ms is not one of BenchTable's known counters, so it lands in
// that table's notes column.
void Preview(benchmark::State& state) {
    const TJsonEdit edit{TJsonEditOp::Set, "mqtt/willTopic", "\"zoren/{MqttId}/status\""};
    std::size_t changes = 0;
    for (auto _ : state) {
        const TBulkEditPlan plan = PlanBulkEdit(controllers, edit);
        changes = plan.Count(TBulkEditState::Changes);
        benchmark::DoNotOptimize(plan.Items.data());
    }
    // Every controller gets the same edit, so a plan with fewer than kControllers changes means
    // the setup went wrong, and the result is dropped.
    if (changes != kControllers) state.SkipWithError("not every document changes");
    state.counters["target_ms"] = 1000;
}

void Ours(benchmark::State& state, int cap) {
    std::size_t accepted = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        accepted = 0;
        // A fresh run each iteration, so every iteration writes all kControllers documents again.
        TBulkWriteRun run(items, cap, 0, kControllers, false);
        std::thread window([&] {
            for (bool done = false; !done;) {
                // Finished is read before the events are taken: events queued before the run ends
                // are still collected in the last turn, which then exits.
                done = run.Finished();
                for (const TBulkWriteEvent& e : run.TakeEvents())
                    if (e.What == TBulkWriteEvent::Kind::Finished && IsConfigurationAccepted(e.Reply))
                        ++accepted;
                if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // Only the run is timed; the join, which may wait out the window's last sleep, is paused.
        run.Wait();
        state.PauseTiming();
        window.join();
        state.ResumeTiming();
    }
    // Counts only Finished events whose reply the configuration check accepts, from the last
    // iteration.
    if (accepted != kControllers) state.SkipWithError("not every controller accepted");
    // CPU over the whole loop, paused parts included, divided by iterations: 3 iterations using
    // 1200 ms give 400.
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}

void EngineAlone(benchmark::State& state, int cap) {
    // Requests are built outside the timed loop, so only the engine's exchanges are measured.
    std::vector<TFleetRequest> requests;
    for (const TBulkWriteItem& item : items) {
        TFleetRequest r{ConfigurationUrl(item.Controller.Ip), "", ""};
        r.write = true;
        r.body = item.Document;
        requests.push_back(std::move(r));
    }
    std::size_t accepted = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        accepted = 0;
        TFleetEngine engine;
        engine.MaxConnections = cap;
        engine.OnFinish = [&](std::size_t, TFleetReply& reply) {
            accepted += IsConfigurationAccepted(reply.result.body) ? 1 : 0;
        };
        engine.Run(requests);
    }
    if (accepted != kControllers) state.SkipWithError("not every controller accepted");
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}

// libcurl write callback; returning the full size*count tells libcurl every byte was taken, any
// other value stops the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One exchange in flight: it owns the easy handle and header list, freed when libcurl reports it
// done.
struct Bare {
    CURL* easy;
    std::string body;
    curl_slist* headers;
};

void BareMulti(benchmark::State& state, int capArg) {
    const std::size_t cap = static_cast<std::size_t>(capArg);
    std::size_t accepted = 0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        accepted = 0;
        CURLM* multi = curl_multi_init();
        std::vector<Bare*> running;
        std::size_t next = 0;
        while (next < items.size() || !running.empty()) {
            while (next < items.size() && running.size() < cap) {
                const TBulkWriteItem& item = items[next++];
                auto* b = new Bare{curl_easy_init(), {}, nullptr};
                // Headers with no value remove libcurl's defaults; without "Expect:" a large PUT
                // would first wait for a 100-continue reply.
                b->headers = curl_slist_append(curl_slist_append(nullptr, "Expect:"), "Content-Type:");
                const std::string url = ConfigurationUrl(item.Controller.Ip);
                curl_easy_setopt(b->easy, CURLOPT_URL, url.c_str());
                // An empty proxy makes libcurl ignore proxy settings from the environment.
                curl_easy_setopt(b->easy, CURLOPT_PROXY, "");
                curl_easy_setopt(b->easy, CURLOPT_NOSIGNAL, 1L);
                curl_easy_setopt(b->easy, CURLOPT_HTTPHEADER, b->headers);
                curl_easy_setopt(b->easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
                curl_easy_setopt(b->easy, CURLOPT_CUSTOMREQUEST, "PUT");
                // The size is set so libcurl does not look for a terminating zero in the document.
                curl_easy_setopt(b->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(item.Document.size()));
                curl_easy_setopt(b->easy, CURLOPT_POSTFIELDS, item.Document.data());
                curl_easy_setopt(b->easy, CURLOPT_WRITEFUNCTION, Collect);
                curl_easy_setopt(b->easy, CURLOPT_WRITEDATA, &b->body);
                // Lets the done message lead back to its Bare.
                curl_easy_setopt(b->easy, CURLOPT_PRIVATE, b);
                curl_multi_add_handle(multi, b->easy);
                running.push_back(b);
            }
            int active = 0;
            // Drives every added transfer as far as it can go without blocking.
            curl_multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
                if (m->msg != CURLMSG_DONE) continue;
                Bare* b = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &b);
                if (m->data.result == CURLE_OK && IsConfigurationAccepted(b->body)) ++accepted;
                curl_multi_remove_handle(multi, b->easy);
                curl_easy_cleanup(b->easy);
                curl_slist_free_all(b->headers);
                // Removing the finished exchange frees a slot under cap for the refill at the top
                // of the loop.
                running.erase(std::find(running.begin(), running.end(), b));
                delete b;
            }
            // With a free slot and items left, refill at once instead of waiting; otherwise block
            // up to 1000 ms for socket activity.
            if (next < items.size() && running.size() < cap) continue;
            if (!running.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_cleanup(multi);
    }
    if (accepted != kControllers) state.SkipWithError("not every controller accepted");
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
    // BenchTable compares peer time over ours with this: a bare loop of 100 ms against ours at 120
    // ms gives 0.83, just meeting 1/1.2.
    state.counters["target"] = 1 / 1.2;  // ours at most 1.2 times the bare loop's time
}

template <typename Fn>
void Register(const std::string& name, Fn fn, int cap) {
    benchmark::RegisterBenchmark(name.c_str(), fn, cap)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const char* base = std::getenv("BENCH_BULK_DIR");
    // BENCH_BULK_DIR wins; otherwise /dev/shm when present, else /tmp.
    std::string root = base ? base : (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp");
    // The process id keeps concurrent runs out of each other's folders.
    root += "/zoren-bench-bulk-" + std::to_string(::getpid());
    FleetSimOptions options;
    options.count = kControllers;
    options.document = std::string(kSampleDocument);
    FleetSimulator sim(options);
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    // Gives each controller a name C1, C2, ..., its simulator port on loopback, its own folder and
    // MqttId 1000+i, and writes the simulator's stored document there so planning and writing find
    // it on disk.
    for (std::size_t i = 0; i < sim.Controllers().size(); ++i) {
        ZOREN_OBJECT o;
        o.Name = "C" + std::to_string(i + 1);
        o.Ip = "127.0.0.1:" + std::to_string(sim.Controllers()[i].port);
        o.Path = root + "/" + o.Name;
        o.MqttId = int(1000 + i);
        fs1251::CreateDirs(o.Path);
        fs1251::WriteFileAtomic(ConfigurationFile(o.Path), sim.StoredDocument(i), error);
        controllers.push_back(o);
    }
    PinHistoryMaxVersions(20);
    items = PrepareBulkWrite(controllers, false, true);
    std::fprintf(stderr, "bench: %d controllers under %s, document %zu bytes\n", kControllers, root.c_str(),
                 items[0].Document.size());
    {
        TBulkWriteRun warmUp(items, 32, 0, kControllers, false);
        warmUp.Wait();
    }
    benchmark::RegisterBenchmark("bulk/preview-1000", Preview)->UseRealTime()->Unit(benchmark::kMillisecond);
    for (int cap : {1, 8, 32}) {
        const std::string group = "bulk/write-1000-cap" + std::to_string(cap) + "/";
        Register(group + "TBulkWriteRun", Ours, cap);
        Register(group + "libcurl-multi", BareMulti, cap);
        Register(group + "TFleetEngine-alone", EngineAlone, cap);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The simulator stops only after every benchmark; the error_code overload keeps a failed
    // removal from throwing.
    sim.Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
