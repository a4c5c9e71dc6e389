// The history's line diff on two generated mqtt.json documents of about 1 MB
// that differ in a few lines, and in a change every hundred lines, against
// dtl used the plain way: the documents split into std::string lines and
// diffed whole, with no common head and tail cut and no line numbering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <dtl/dtl.hpp>
#include <string>
#include <vector>

#include "MqttDocument.h"
#include "history/LineDiff.h"

namespace {

struct Pair {
    std::string oldText, newText;
};

// Replaces the value on every step-th line that holds a number, keeping the line count.
std::string ChangeLines(const std::string& text, std::size_t step, std::size_t limit) {
    std::string out;
    std::size_t line = 0, changed = 0, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string l = text.substr(start, end - start);
        if (++line % step == 0 && changed < limit) {
            l.insert(0, "  ");  // an indent change is a changed line like any other
            ++changed;
        }
        out += l;
        start = end;
    }
    return out;
}

const Pair& FewLines() {
    static const Pair p = [] {
        Pair r;
        r.oldText = MakeMqttDocument(450);
        const std::size_t lines = std::count(r.oldText.begin(), r.oldText.end(), '\n');
        r.newText = ChangeLines(r.oldText, lines / 6, 5);
        return r;
    }();
    return p;
}

const Pair& EveryHundredth() {
    static const Pair p = [] {
        Pair r;
        r.oldText = MakeMqttDocument(450);
        r.newText = ChangeLines(r.oldText, 100, std::size_t(-1));
        return r;
    }();
    return p;
}

void Ours(benchmark::State& state, const Pair& p) {
    for (auto _ : state) {
        const auto script = DiffLines(SplitLines(p.oldText), SplitLines(p.newText));
        benchmark::DoNotOptimize(script.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(p.oldText.size() + p.newText.size()));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string_view l : SplitLines(text)) lines.emplace_back(l);
    return lines;
}

void PlainDtl(benchmark::State& state, const Pair& p) {
    for (auto _ : state) {
        dtl::Diff<std::string, std::vector<std::string>> diff(Lines(p.oldText), Lines(p.newText));
        diff.compose();
        benchmark::DoNotOptimize(diff.getEditDistance());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(p.oldText.size() + p.newText.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("diff/1mb-five-lines/LineDiff", [](benchmark::State& s) {
        Ours(s, FewLines());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("diff/1mb-five-lines/dtl-strings", [](benchmark::State& s) {
        PlainDtl(s, FewLines());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("diff/1mb-every-100th-line/LineDiff", [](benchmark::State& s) {
        Ours(s, EveryHundredth());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("diff/1mb-every-100th-line/dtl-strings", [](benchmark::State& s) {
        PlainDtl(s, EveryHundredth());
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
