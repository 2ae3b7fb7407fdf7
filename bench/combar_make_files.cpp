// Writes the files of the Combar benchmark into a folder:
//   OLD.HAR  four full real arrays over REG(1000) x COM(1000) x YR(128) (about 2 GB), plus a small one;
//   SUP.HAR  the set AGG(100) and the mapping of REG(1000) onto it (ten regions to each group);
//   OLD.RAW  the same four arrays as raw 32-bit reals, one after the other, for the NumPy comparison.
// Usage: combar_make_files FOLDER [YEARS]   (YEARS defaults to 128; fewer gives a smaller OLD file)

#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_rec.hpp"
#include "harlib/re_details.hpp"
#include "harlib/tarnex_settings.hpp"
#include "harlib/time_text.hpp"
#include "region_groups_sup.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using tarnex_bench::kRegions;
constexpr int kCommodities = 1000;

har::PStrVec Names(const std::string& prefix, int count) {
    har::PStrVec names;
    (void)har::AllocPStrVec(names, count);
    for (int i = 1; i <= count; ++i)
        names[std::size_t(i)] = prefix + std::to_string(i);
    return names;
}

void Check(const har::Status& st) {
    if (!st) {
        std::cerr << "combar_make_files: " << st.message() << "\n";
        std::exit(1);
    }
}

// A real header over the given sets (names, sizes, element prefixes), values from `fill`.
template <class Fill>
har::HeaderPtr RealHeader(const std::string& name, const std::vector<std::pair<std::string, int>>& sets,
                          Fill fill) {
    auto h = std::make_unique<har::HeaderRec>();
    h->Name = name;
    h->LongName = "benchmark array " + name;
    h->HeadType = "RE";
    h->FileType = "RE";
    h->StoreMethod = "FULL";
    h->Dims.fill(1);
    h->Dims[0] = std::int32_t(sets.size());
    for (std::size_t k = 0; k < sets.size(); ++k)
        h->Dims[7 - k] = sets[k].second;
    h->RE.acdim = h->Dims[0];
    h->RE.acdmkn = true;
    h->RE.stknow = true;
    h->RE.CoefName = name;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const auto elements = Names(sets[k].first.substr(0, 1), sets[k].second);
        h->RE.RDelst[k + 1] = 'k';
        Check(har::StoreSetDetails2(*h, int(k + 1), sets[k].first, sets[k].second, &elements));
    }
    Check(har::AllocMat7(h->HeadMat, har::HeaderMat7Dims(*h)));
    fill(h->HeadMat.values());
    Check(har::CompleteHeaderRecord(h.get()));
    return h;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: combar_make_files FOLDER [YEARS]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int years = argc > 2 ? std::stoi(argv[2]) : 128;
    har::SetSparsePercent(100); // every array full, as the benchmark wants

    har::RecordFile old;
    Check(har::CreateLaheyFile(old, folder + "/OLD.HAR", true));
    std::ofstream raw(folder + "/OLD.RAW", std::ios::binary | std::ios::trunc);
    for (int a = 1; a <= 4; ++a) {
        auto h =
            RealHeader("BIG" + std::to_string(a), {{"REG", kRegions}, {"COM", kCommodities}, {"YR", years}},
                       [a](std::span<float> v) {
                           for (std::size_t i = 0; i < v.size(); ++i)
                               v[i] = float((i * 7 + std::size_t(a)) % 97 + 1);
                       });
        Check(har::WriteHead(old, *h, true));
        const auto values = h->HeadMat.values();
        raw.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size_bytes()));
    }
    auto small = RealHeader("SMAL", {{"REG", kRegions}}, [](std::span<float> v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = float(i);
    });
    Check(har::WriteHead(old, *small, true));
    Check(har::CloseLaheyFile(old));

    Check(tarnex_bench::WriteRegionGroupsSup(folder + "/SUP.HAR", "combar_make_files"));
    return 0;
}
