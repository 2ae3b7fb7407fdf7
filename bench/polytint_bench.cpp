// Polytint's core on a generated map of 20,000 regions and 2 million points: MIF parsing (bytes per
// second), preparation, drawing and EMF writing. The whole program from the command line is timed by
// polytint_cli.sh.
#include "emf_writer.hpp"
#include "mif_files.hpp"
#include "polytint_map_generator.hpp"
#include "renderer.hpp"
#include "scores.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// A function-local static is built on first call and then shared by every benchmark: 20,000
// regions of 100 points each, 2 million points.
const polytint::bench::GeneratedMap& Map() {
    static const auto map = polytint::bench::GenerateMap(20000, 100);
    return map;
}

polytint::tmap ReadMap() {
    polytint::tmap map;
    // The MID and MIF texts are parsed into the same map; a failure in either aborts, since later
    // figures would be meaningless.
    if (!polytint::ReadMidText(Map().mid, "b.MID", map) || !polytint::ReadMifText(Map().mif, "b.MIF", map))
        std::abort();
    return map;
}

void BM_ReadMif(benchmark::State& state) {
    (void)Map(); // generated once, outside the timing
    for (auto _ : state) {
        polytint::tmap map = ReadMap();
        benchmark::DoNotOptimize(map.regions.data());
    }
    // Only the MIF text is counted as processed bytes; the MID text is parsed but not counted.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(Map().mif.size()));
}
BENCHMARK(BM_ReadMif)->Unit(benchmark::kMillisecond);

void BM_PrepareMap(benchmark::State& state) {
    const polytint::tmap read = ReadMap();
    for (auto _ : state) {
        // The copy is taken with timing paused, so each pass prepares a fresh, unprepared map and
        // only PrepareMap is timed.
        state.PauseTiming();
        polytint::tmap map = read;
        state.ResumeTiming();
        polytint::PrepareMap(map);
    }
}
BENCHMARK(BM_PrepareMap)->Unit(benchmark::kMillisecond);

void BM_DrawMap(benchmark::State& state) {
    polytint::tmap map = ReadMap();
    polytint::PrepareMap(map);
    // The scores are read and the flag set before ordering, so the drawing is timed with shading
    // applied.
    if (!polytint::ReadScoresText(Map().scores, "b.txt", map)) std::abort();
    map.HasScores = true;
    polytint::OrderRegionsByScore(map);
    polytint::EmfOptions options;
    polytint::RenderState render;
    polytint::ApproximateTextMeasurer measurer;
    for (auto _ : state)
        benchmark::DoNotOptimize(polytint::MakeMapMetafile(map, options.live, render, measurer));
}
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMillisecond);

void BM_WriteEmf(benchmark::State& state) {
    polytint::tmap map = ReadMap();
    polytint::PrepareMap(map);
    polytint::EmfOptions options;
    polytint::RenderState render;
    polytint::ApproximateTextMeasurer measurer;
    const polytint::Picture picture = polytint::MakeMapMetafile(map, options.live, render, measurer);
    const std::string file = (std::filesystem::temp_directory_path() / "polytint_bench.EMF").string();
    // Every pass rewrites the same file; a failed write marks the benchmark skipped and shows the
    // error message.
    for (auto _ : state)
        if (const polytint::Status written = polytint::WriteEmfFile(picture, file); !written)
            state.SkipWithError(written.message().c_str());
    // The file is removed once the loop ends.
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteEmf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
