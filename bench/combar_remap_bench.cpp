// Combar's remapping arithmetic alone, on arrays in memory: REG(1000) x COM(1000) summed onto
// AGG(100) x COM(1000) in double precision (the in-memory path and the double record reader), and
// the same in single precision (the S reader). Counters: values per second.

#include "remap_arrays.hpp"
#include "target_index.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Regions, groups and commodities are the Combar sizes; kRegions is divisible by kGroups, so each
// group receives exactly ten regions.
constexpr std::int32_t kRegions = 1000;
constexpr std::int32_t kGroups = 100;
constexpr std::int32_t kCommodities = 1000;

// Gives each region its 1-based group number, i / 10 + 1: regions 0 to 9 go to group 1, region 25
// to group 3, region 999 to group 100.
std::vector<std::int32_t> GroupMapping() {
    std::vector<std::int32_t> positions(kRegions);
    for (std::int32_t i = 0; i < kRegions; ++i)
        positions[std::size_t(i)] = i / (kRegions / kGroups) + 1;
    return positions;
}

void BM_ReMapSumDouble(benchmark::State& state) {
    const auto positions = GroupMapping();
    // Both shapes are padded with 1s to seven dimensions; the single mapping is handed in for the
    // first dimension, which takes REG(1000) onto AGG(100) while COM passes through.
    const combar::TargetIndex index({kRegions, kCommodities, 1, 1, 1, 1, 1}, {&positions},
                                    {kGroups, kCommodities, 1, 1, 1, 1, 1});
    std::vector<float> source(std::size_t(kRegions) * kCommodities);
    // Values cycle through 0 to 96, so every input is a small whole number held exactly in a
    // float.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = float(i % 97);
    std::vector<double> work(std::size_t(kGroups) * kCommodities);
    std::vector<float> target(work.size());
    for (auto _ : state) {
        // The clearing is inside the timed loop, so every pass starts from zeros and its cost is
        // counted.
        std::fill(work.begin(), work.end(), 0.0);
        combar::ReMapSum(source, index, work, target);
        benchmark::DoNotOptimize(target.data());
    }
    // The counter counts source values, a million per pass; kIsRate divides the total by the
    // elapsed time.
    state.counters["values/s"] =
        benchmark::Counter(double(source.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReMapSumDouble)->Unit(benchmark::kMillisecond);

void BM_AddBlockSingle(benchmark::State& state) {
    const auto positions = GroupMapping();
    const combar::TargetIndex index({kRegions, kCommodities, 1, 1, 1, 1, 1}, {&positions},
                                    {kGroups, kCommodities, 1, 1, 1, 1, 1});
    std::vector<float> source(std::size_t(kRegions) * kCommodities);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = float(i % 97);
    std::vector<float> target(std::size_t(kGroups) * kCommodities);
    const std::array<std::int32_t, 7> lo{};
    // lo and hi are inclusive corners that cover the whole source: 0 to 999 in REG and COM, and 0
    // in the five unit dimensions.
    const std::array<std::int32_t, 7> hi{kRegions - 1, kCommodities - 1, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        std::fill(target.begin(), target.end(), 0.0f);
        // The read pointer is reset on every pass, so each call to AddBlock walks the source from
        // its first value.
        const float* value = source.data();
        // AddBlock draws one value for each cell of the block from the lambda, which reads the
        // next float and widens it to double.
        index.AddBlock(lo, hi, target.data(), [&value] { return double(*value++); });
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["values/s"] =
        benchmark::Counter(double(source.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddBlockSingle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
