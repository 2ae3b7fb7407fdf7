// Writes the small sample HAR files bundled in data/ (the quick-start demo runs Gapfinder on them) and
// the seed files of the HAR reading fuzz target. Run once: make_samples DATA_FOLDER SEED_FOLDER.
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_write.hpp"
#include "harlib/re_details.hpp"
#include "harlib/tarnex_settings.hpp"
#include "test_support/har_fixture.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace har;

const std::vector<std::string> Regions = {"North", "South", "East", "West"};
const std::vector<std::string> Commodities = {"Food", "Mining", "Services"};

// The item at position i goes into vec[i + 1], so the vector's slots are filled starting at index
// 1. Like every helper here, this one aborts the program when the library call fails.
PStrVec Vec(const std::vector<std::string>& items) {
    PStrVec vec;
    if (!AllocPStrVec(vec, std::int64_t(items.size()))) std::abort();
    for (std::size_t i = 0; i < items.size(); ++i)
        vec[i + 1] = items[i];
    return vec;
}

void Add(HarFileRec& image, HeaderPtr header) {
    if (!AddHeaderNil(&image, header)) std::abort();
}

HeaderPtr Set(const std::string& name, const std::string& long_name, const std::vector<std::string>& items) {
    PStrVec vec = Vec(items);
    HeaderPtr h;
    if (!Create1C(h, name, long_name, 12, std::int32_t(items.size()), vec)) std::abort();
    return h;
}

// A real array over the given sets (dimension 1 first) with values value(i) in file order.
HeaderPtr Real(const std::string& name, const std::string& long_name, const std::string& coefficient,
               const std::vector<std::pair<std::string, const std::vector<std::string>*>>& sets,
               float scale) {
    // Dims[0] holds the number of sets, set k's size goes into Dims[7 - k], and every other
    // dimension stays 1. For REG by COM this gives Dims[0] = 2, Dims[7] = 4 and Dims[6] = 3.
    auto h = std::make_unique<HeaderRec>();
    h->Name = name;
    h->LongName = long_name;
    h->HeadType = "RE";
    h->Dims.fill(1);
    h->Dims[0] = std::int32_t(sets.size());
    for (std::size_t k = 0; k < sets.size(); ++k)
        h->Dims[7 - k] = std::int32_t(sets[k].second->size());
    if (!AllocMat7(h->HeadMat, HeaderMat7Dims(*h))) std::abort();
    auto values = h->HeadMat.values();
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = scale * float(10 + 7 * ((i * 5) % 11));
    h->RE.acdim = h->Dims[0];
    h->RE.acdmkn = true;
    h->RE.stknow = true;
    h->RE.CoefName = coefficient;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        PStrVec vec = Vec(*sets[k].second);
        // Each set is stored at position k + 1, together with its element count, in the same order
        // as the dimensions above.
        h->RE.elno[k + 1] = std::int32_t(sets[k].second->size());
        if (!StoreSetDetails2(*h, int(k + 1), sets[k].first, std::int64_t(sets[k].second->size()), &vec))
            std::abort();
    }
    return h;
}

// The two runs differ only by scale: PROD is multiplied by scale, EMPL by scale squared (1.21 at
// 1.1) and PRIC by 1/scale. The ONLY header is added only when extra is set.
HarFilePtr ModelRun(float scale, bool extra) {
    HarFilePtr image;
    if (!NewHarFile(image, "make_samples", "01/01/26 00:00:00")) std::abort();
    Add(*image, Set("REG", "Set REG regions", Regions));
    Add(*image, Set("COM", "Set COM commodities", Commodities));
    Add(*image, Real("PROD", "Production by region and commodity", "prod",
                     {{"REG", &Regions}, {"COM", &Commodities}}, scale));
    Add(*image, Real("EMPL", "Employment by region", "empl", {{"REG", &Regions}}, scale * scale));
    Add(*image, Real("PRIC", "Price of each commodity", "pric", {{"COM", &Commodities}}, 1.0f / scale));
    if (extra) Add(*image, Real("ONLY", "Only in the second run", "only", {{"REG", &Regions}}, 1.0f));
    const std::vector<std::string> history = {"Sample model run for the Gapfinder demo"};
    if (!AddHistoryLines(*image, history)) std::abort();
    return image;
}

void Write(const std::string& path, HarFileRec& image) {
    if (auto st = WriteHarFile(path, "make_samples", "01/01/26 00:00:00", image); !st) {
        std::fprintf(stderr, "%s\n", st.message().c_str());
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The program exits with status 1 unless it is given exactly the two folder arguments.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_samples DATA_FOLDER SEED_FOLDER\n");
        return 1;
    }
    const std::filesystem::path data = argv[1], seeds = argv[2];
    SetSparsePercent(60);
    auto run1 = ModelRun(1.0f, false);
    auto run2 = ModelRun(1.1f, true);
    Write((data / "run1.har").string(), *run1);
    Write((data / "run2.har").string(), *run2);

    Write((seeds / "model_new_fujitsu.har").string(), *run1);
    // The flag is changed only after run2.har has been written, so the data file keeps run2's
    // original framing and only the seed file uses the other one.
    run2->IsFujitsu = false;
    Write((seeds / "model_old_lahey.har").string(), *run2);

    // A mostly-zero array (stored sparse) and the types only other programs write: 2R and 64-bit reals.
    HarFilePtr sparse;
    if (!NewHarFile(sparse, "make_samples", "now")) std::abort();
    auto h = Real("SPRS", "mostly zero", "sprs", {{"REG", &Regions}, {"COM", &Commodities}}, 1.0f);
    auto values = h->HeadMat.values();
    // The loop starts at 1, so only the first value (10) stays non-zero: one of the twelve.
    for (std::size_t i = 1; i < values.size(); ++i)
        values[i] = 0;
    // h is moved into the file here; values was taken from it earlier and is not used after this
    // point.
    Add(*sparse, std::move(h));
    Write((seeds / "sparse.har").string(), *sparse);

    hartest::File other(false);
    other.name("MAT2").desc("2R", "FULL", "two-dimensional reals", {2, 2, 3});
    // The record holds blanks, then seven 32-bit integers, then the six single reals of the 2 by 3
    // matrix.
    other.add(hartest::Rec().blanks().i32s({1, 2, 3, 1, 2, 1, 3}).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6));
    other.name("DBLE").desc("DL", "SPSE", "sparse doubles", {7, 4, 1, 1, 1, 1, 1, 1});
    other.add(hartest::Rec().blanks().i32s({1, 4, 8}));
    other.add(hartest::Rec().blanks().i32s({1, 1, 1}).i32(3).f64(2.5));
    other.header2I("INTS", 2, 2, {1, 2, 3, 4});
    other.write((seeds / "other_types.har").string());
    return 0;
}
