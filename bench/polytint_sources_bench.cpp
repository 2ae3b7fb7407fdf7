// Polytint's map and score sources on a generated map (TARNEX_BENCH_REGIONS regions of 100 points,
// default 5,000): reading it through GDAL from a GeoPackage and a Shapefile against GDAL's own
// `ogr2ogr -f Memory` of the same file (GDALVectorTranslate, the library behind ogr2ogr), and shading
// by a HAR header against shading by a text file of the same scores. The files are made in a
// temporary folder, outside the timing, and removed at the end.
#include "gdal_map_reader.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_rec.hpp"
#include "harlib/re_details.hpp"
#include "map_document.hpp"
#include "mif_files.hpp"
#include "polytint_map_generator.hpp"
#include "renderer.hpp"
#include "scores.hpp"
#include "scores_by_name.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <sstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

int RegionCount() {
    const char* wanted = std::getenv("TARNEX_BENCH_REGIONS");
    // An unset variable gives 5000; text that is not a number reads as 0 and is raised to 1.
    return wanted ? std::max(1, std::atoi(wanted)) : 5000;
}

void Check(bool ok, const std::string& what) {
    // Any failure ends the program with status 1 and a message on standard error.
    if (!ok) {
        std::fprintf(stderr, "polytint_sources_bench: %s\n", what.c_str());
        std::exit(1);
    }
}

void Check(const polytint::Status& status) {
    // Lets a Status be checked the same way, using its own message.
    Check(bool(status), status.message());
}

// ogr2ogr through its library form; `arguments` as on the command line.
GDALDatasetH Translate(const std::string& target, const std::string& source,
                       std::vector<std::string> arguments) {
    // The arguments are taken by value, so the char pointers stay valid for the whole call; the
    // null entry ends the list as GDAL expects.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    GDALDatasetH input = GDALOpenEx(source.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    // Either the input or the options can be missing; both cases are reported as an open failure.
    Check(input != nullptr && options != nullptr, "cannot open " + source);
    // The single source dataset is translated into `target`, and the caller owns the returned
    // handle and must close it.
    GDALDatasetH output = GDALVectorTranslate(target.c_str(), nullptr, 1, &input, options, nullptr);
    // The options and the input are released before the result is checked, whether or not the
    // translation worked.
    GDALVectorTranslateOptionsFree(options);
    GDALClose(input);
    Check(output != nullptr, "cannot translate " + source);
    return output;
}

class Files {
  public:
    // Builds every input once: the MIF, MID and score texts, then a GeoPackage and a Shapefile
    // converted from the MIF through GDAL, then the HAR file of the scores.
    Files() {
        GDALAllRegister();
        // The process id in the folder name keeps concurrent runs from sharing files.
        folder_ = fs::temp_directory_path() / ("polytint-sources-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const auto map = polytint::bench::GenerateMap(RegionCount(), 100);
        std::ofstream(Path("gen.MIF"), std::ios::binary) << map.mif;
        std::ofstream(Path("gen.MID"), std::ios::binary) << map.mid;
        std::ofstream(Path("gen.txt"), std::ios::binary) << map.scores;
        // The new datasets are closed at once so that their files are complete on disk before they
        // are read.
        GDALClose(Translate(Path("gen.gpkg"), Path("gen.MIF"), {"-f", "GPKG"}));
        GDALClose(Translate(Path("gen.shp"), Path("gen.MIF"), {"-f", "ESRI Shapefile"}));
        WriteHar(map);
    }
    ~Files() {
        // The error_code form of remove_all does not throw, so the destructor cannot throw while
        // the program ends.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

  private:
    // The text file's scores as the header SCOR over the set REG of the region names.
    void WriteHar(const polytint::bench::GeneratedMap& map) {
        // The count is read from the environment again, so it matches the map made in the
        // constructor.
        const auto count = static_cast<std::int32_t>(RegionCount());
        auto header = std::make_unique<har::HeaderRec>();
        header->Name = "SCOR";
        header->LongName = "scores";
        header->HeadType = "RE";
        header->Dims.fill(1);
        // One dimension of `count` values, held in Dims[7] like the other headers in these
        // benchmarks.
        header->Dims[7] = count;
        header->Dims[0] = 1;
        Check(static_cast<bool>(har::AllocMat7(header->HeadMat, har::HeaderMat7Dims(*header))), "memory");
        har::PStrVec elements;
        Check(static_cast<bool>(har::AllocPStrVec(elements, count)), "memory");
        std::istringstream scores(map.scores);
        for (std::int32_t i = 0; i < count; ++i) {
            // Elements are 1-based and named like the MID rows, "Region 1" and so on, so the HAR
            // keys match the map's region names.
            elements[static_cast<std::size_t>(i) + 1] = "Region " + std::to_string(i + 1);
            // Scores are read in text order, one per line, so element i + 1 receives the score of
            // region i + 1.
            scores >> header->HeadMat.values()[static_cast<std::size_t>(i)];
        }
        header->RE.acdim = 1;
        header->RE.acdmkn = true;
        header->RE.RDelst.fill('u');
        Check(static_cast<bool>(har::StoreSetDetails2(*header, 1, "REG", count, &elements)), "set");
        har::HarFilePtr image;
        Check(static_cast<bool>(har::NewHarFile(image, "bench", "now")), "image");
        Check(static_cast<bool>(har::AddHeaderNil(image.get(), header)), "header");
        Check(static_cast<bool>(har::WriteHarFile(Path("gen.har"), "bench", "now", *image)), "write");
    }
    fs::path folder_;
};

const Files& TheFiles() {
    // A static local: the files are made on first use, outside every timing, and removed by the
    // destructor when the program ends.
    static const Files files;
    return files;
}

void BM_Ogr2OgrMemory(benchmark::State& state, const char* file) {
    const std::string source = TheFiles().Path(file);
    for (auto _ : state)
        GDALClose(Translate("memory", source, {"-f", "Memory"}));
}
BENCHMARK_CAPTURE(BM_Ogr2OgrMemory, gpkg, "gen.gpkg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ogr2OgrMemory, shp, "gen.shp")->Unit(benchmark::kMillisecond);

void BM_LoadGdalMap(benchmark::State& state, const char* file) {
    const std::string source = TheFiles().Path(file);
    for (auto _ : state) {
        polytint::tmap map;
        std::string notice;
        // No options are passed; the notice is filled by the call but not used.
        Check(polytint::LoadGdalMapFile(source, {}, map, notice));
        benchmark::DoNotOptimize(map.regions.data());
    }
}
BENCHMARK_CAPTURE(BM_LoadGdalMap, gpkg, "gen.gpkg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadGdalMap, shp, "gen.shp")->Unit(benchmark::kMillisecond);

void BM_LoadMif(benchmark::State& state) {
    const std::string source = TheFiles().Path("gen.MIF");
    for (auto _ : state) {
        polytint::tmap map;
        Check(polytint::LoadMapFiles(source, map));
        benchmark::DoNotOptimize(map.regions.data());
    }
}
BENCHMARK(BM_LoadMif)->Unit(benchmark::kMillisecond);

// Shading: the scores read and ordered, then the picture drawn (state.range(0) = 1) or not (0).
polytint::MapDocument& Document() {
    // The MIF is loaded once into a shared document; each shading benchmark then overwrites its
    // scores in place.
    static polytint::MapDocument document = [] {
        polytint::MapDocument loaded;
        Check(polytint::LoadMapIntoDocument(loaded, TheFiles().Path("gen.MIF"), nullptr));
        return loaded;
    }();
    return document;
}

void Draw(benchmark::State& state) {
    // With argument 0 only the score loading is timed, with 1 the redraw as well.
    if (state.range(0) == 0) return;
    polytint::ApproximateTextMeasurer measurer;
    polytint::RedrawDocument(Document(), measurer);
    benchmark::DoNotOptimize(Document().MF.ops.data());
}

void BM_ShadeFromText(benchmark::State& state) {
    const std::string file = TheFiles().Path("gen.txt");
    for (auto _ : state) {
        Check(polytint::LoadScoresIntoDocument(Document(), file));
        Draw(state);
    }
}
// Runs twice, without drawing (0) and with it (1).
BENCHMARK(BM_ShadeFromText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShadeFromHar(benchmark::State& state) {
    const std::string file = TheFiles().Path("gen.har");
    for (auto _ : state) {
        const polytint::Result<polytint::KeyedScores> scores = polytint::ReadHarScores(file, "SCOR");
        Check(scores.status());
        // The keyed scores are matched to regions by name; each returned note is a key that found
        // no region.
        const auto notes = polytint::LoadScoresByNameIntoDocument(Document(), *scores);
        Check(notes.status());
        // All 5,000 keys must match by default, so any unmatched key stops the program.
        Check(notes->empty(), "unmatched keys");
        Draw(state);
    }
}
BENCHMARK(BM_ShadeFromHar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The HAR header alone, without matching: what reading the file costs.
void BM_ReadHarScores(benchmark::State& state) {
    const std::string file = TheFiles().Path("gen.har");
    for (auto _ : state) {
        const polytint::Result<polytint::KeyedScores> scores = polytint::ReadHarScores(file, "SCOR");
        Check(scores.status());
        // Keeps the read values from being optimised away, since nothing else uses them.
        benchmark::DoNotOptimize(scores->values.data());
    }
}
BENCHMARK(BM_ReadHarScores)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
