// Rival entries of a modifier: n non-additive entries added one by one in a scattered order (each
// insertion keeps the list ordered), against the baseline of appending the same values to a
// vector and sorting it once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "fight/modifiers/Modifier.h"

namespace {

using Quendal::FP;

std::vector<FP> Values(int n) {
    std::vector<FP> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v.push_back(FP(static_cast<float>((i * 7919) % n + 1)));
    return v;
}

void BM_ModifierAddEntries(benchmark::State& state) {
    auto values = Values(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Modifier m;
        for (FP v : values) m.AddModifier(v, false);
        benchmark::DoNotOptimize(m.Total());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ModifierAddEntries)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_ModifierAddEntriesBaselineSortOnce(benchmark::State& state) {
    auto values = Values(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<FP> list;
        for (FP v : values) list.push_back(v);
        std::sort(list.begin(), list.end(), [](FP a, FP b) { return a.RawValue() > b.RawValue(); });
        benchmark::DoNotOptimize(list.front());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ModifierAddEntriesBaselineSortOnce)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
