// The configuration check: a 1 MB document (the editor benchmarks' field-like
// configuration), and a register of 1,000 typical documents (the simulator's
// sample, each with its own will topic and building) with the rules across it.
// The reader alone on the same 1 MB is the yardstick (a peer in the table): the check runs the
// reader, scans the bytes once more for places, and walks the tree.
//
//   zoren_bench_check [--benchmark_repetitions=15]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tools/zoren-sim/SampleDocument.h"
#include "check/ConfigChecker.h"
#include "json/TJSONValue.h"
#include "ui/EditorDocument.h"

namespace {

const std::string& OneMegabyte() {
    static const std::string text = ConfigurationText(1024 * 1024);
    return text;
}

std::vector<TRegisterDocument> District(int count) {
    std::vector<TRegisterDocument> documents;
    for (int i = 0; i < count; ++i) {
        std::string bytes(kSampleDocument);
        const std::string n = std::to_string(10000 + i);
        bytes.replace(bytes.find("zoren/1024"), 10, "zoren/" + n);
        bytes.replace(bytes.find("\"1024\""), 6, "\"" + n + "\"");
        documents.push_back({"Дом " + n, 1, i, true, std::move(bytes)});
    }
    return documents;
}

void CheckOneMegabyte(benchmark::State& state) {
    const std::string& text = OneMegabyte();
    std::size_t findings = 0;
    for (auto _ : state) findings = CheckConfigurationDocument(text).size();
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
    state.counters["findings"] = double(findings);
}
BENCHMARK(CheckOneMegabyte)->Name("check/mqtt-1mb/ours")->Unit(benchmark::kMillisecond);

void ReadOneMegabyte(benchmark::State& state) {
    const std::string& text = OneMegabyte();
    for (auto _ : state) {
        TJSONValue root;
        TJSONStream stream(text);
        root.LoadFromStream(stream, {});
        benchmark::DoNotOptimize(root.Count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(ReadOneMegabyte)->Name("check/mqtt-1mb/reader-alone")->Unit(benchmark::kMillisecond);

void CheckThousandDocuments(benchmark::State& state) {
    const std::vector<TRegisterDocument> district = District(1000);
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = 0;
        for (const auto& f : CheckRegisterDocuments(district)) findings += f.size();
    }
    state.counters["findings"] = double(findings);
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(CheckThousandDocuments)->Name("check/register-1000/ours")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
