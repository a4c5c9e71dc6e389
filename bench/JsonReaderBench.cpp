// The JSON reader against RapidJSON, nlohmann::json, simdjson and Qt: each
// parses the same bytes from memory into a complete tree and frees it.
// The first benchmark of each document is ours; a peer's "target" counter is
// the speed ratio ours must reach against it (shown by zoren_bench_table).
// On a shared machine the load changes between two benchmarks; the "paired"
// cases therefore alternate ours and RapidJSON within one benchmark, each
// parse timed on the thread's CPU clock, and report the ratio of the sums.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchData.h"
#include "MqttDocument.h"
#include "json/TJSONValue.h"

namespace {

struct Input {
    std::string name;
    std::string bytes;
    simdjson::padded_string padded;
};

void Finish(benchmark::State& state, const Input& in) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.bytes.size()));
}

void Ours(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        TJSONStream s(in->bytes);
        TJSONValue v;
        try {
            v.LoadFromStream(s, "");
        } catch (const EJSONException& e) {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(v.Count());
    }
    Finish(state, *in);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool ParseOurs(const Input& in) {
    TJSONStream s(in.bytes);
    TJSONValue v;
    try {
        v.LoadFromStream(s, "");
    } catch (const EJSONException&) {
        return false;
    }
    benchmark::DoNotOptimize(v.Count());
    return true;
}

bool ParseRapid(const Input& in) {
    rapidjson::Document d;
    d.Parse(in.bytes.data(), in.bytes.size());
    benchmark::DoNotOptimize(d.MemberCount());
    return !d.HasParseError();
}

// "ratio" is RapidJSON's CPU time over ours (above 1: ours is faster); the
// order of the two flips every iteration so that neither always runs on a
// cache the other has warmed.
void Paired(benchmark::State& state, const Input* in) {
    double ours = 0, rapid = 0;
    bool flip = false;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool oursNow = (k == 0) != flip;
            const double t0 = ThreadSeconds();
            const bool ok = oursNow ? ParseOurs(*in) : ParseRapid(*in);
            const double t1 = ThreadSeconds();
            if (!ok) {
                state.SkipWithError("parse error");
                return;
            }
            (oursNow ? ours : rapid) += t1 - t0;
        }
        flip = !flip;
    }
    state.counters["ratio"] = ours > 0 ? rapid / ours : 0;
    state.counters["ours_ms"] = state.iterations() > 0 ? ours * 1e3 / static_cast<double>(state.iterations()) : 0;
    state.counters["rapidjson_ms"] =
        state.iterations() > 0 ? rapid * 1e3 / static_cast<double>(state.iterations()) : 0;
}

void RapidJson(benchmark::State& state, const Input* in) {
    state.counters["target"] = 1.0;
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(in->bytes.data(), in->bytes.size());
        if (d.HasParseError()) {
            state.SkipWithError("RapidJSON parse error");
            break;
        }
        benchmark::DoNotOptimize(d.MemberCount());
    }
    Finish(state, *in);
}

void Nlohmann(benchmark::State& state, const Input* in) {
    state.counters["target"] = 5.0;
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(in->bytes.begin(), in->bytes.end(), nullptr, false);
        if (j.is_discarded()) {
            state.SkipWithError("nlohmann parse error");
            break;
        }
        benchmark::DoNotOptimize(j.size());
    }
    Finish(state, *in);
}

void SimdJson(benchmark::State& state, const Input* in) {
    // The parser keeps its buffers between documents, as simdjson is meant to be used.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(in->padded).get(root)) {
            state.SkipWithError("simdjson parse error");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    Finish(state, *in);
}

void QtJson(benchmark::State& state, const Input* in) {
    const QByteArray raw =
        QByteArray::fromRawData(in->bytes.data(), static_cast<qsizetype>(in->bytes.size()));
    for (auto _ : state) {
        QJsonParseError error;
        QJsonDocument d = QJsonDocument::fromJson(raw, &error);
        if (error.error != QJsonParseError::NoError) {
            state.SkipWithError("QJsonDocument parse error");
            break;
        }
        benchmark::DoNotOptimize(d.isObject());
    }
    Finish(state, *in);
}

}  // namespace

int main(int argc, char** argv) {
    static std::vector<Input> inputs;
    inputs.reserve(4);
    for (const char* name : {"canada", "citm_catalog", "twitter"}) {
        Input in{name == std::string("citm_catalog") ? "citm" : name,
                 ReadBenchFile(std::string(name) + ".json"), simdjson::padded_string()};
        inputs.push_back(std::move(in));
    }
    inputs.push_back({"mqtt", MakeMqttDocument(2000), simdjson::padded_string()});
    for (auto& in : inputs) {
        in.padded = simdjson::padded_string(in.bytes);
        std::fprintf(stderr, "bench: %s.json %zu bytes\n", in.name.c_str(), in.bytes.size());
    }
    for (const auto& in : inputs) {
        const std::string prefix = "json/" + in.name + "/";
        benchmark::RegisterBenchmark((prefix + "TJSONValue").c_str(), Ours, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "RapidJSON").c_str(), RapidJson, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "nlohmann").c_str(), Nlohmann, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "simdjson").c_str(), SimdJson, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "QJsonDocument").c_str(), QtJson, &in)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& in : inputs)
        benchmark::RegisterBenchmark(("json-paired/" + in.name + "/TJSONValue+RapidJSON").c_str(), Paired, &in)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
