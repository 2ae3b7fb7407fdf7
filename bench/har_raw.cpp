// Moves the values of one real array between HAR files and raw files of 32-bit reals, for the
// side-by-side benchmark with CDO, NCO and NumPy:
//   har_raw make RAW COLUMNS OUT.HAR   RAW holds REG(1000) x X(COLUMNS) values, REG fastest; OUT.HAR
//                                      gets them as header VAL over the sets REG and X
//   har_raw many RAW COLUMNS COUNT OUT.HAR   the same values COUNT times, as headers V001, V002, ...
//   har_raw sup OUT.HAR                the set AGG(100) and the mapping of REG(1000) onto it in groups of ten
//   har_raw dump IN.HAR NAME OUT.RAW   the values of header NAME as raw reals

#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read.hpp"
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

void Check(const har::Status& st) {
    if (!st) {
        std::cerr << "har_raw: " << st.message() << "\n";
        std::exit(1);
    }
}

har::PStrVec Names(const std::string& prefix, int count) {
    har::PStrVec names;
    Check(har::AllocPStrVec(names, count));
    for (int i = 1; i <= count; ++i)
        names[std::size_t(i)] = prefix + std::to_string(i);
    return names;
}

int Make(const std::string& raw_name, int columns, const std::string& out, int count = 0) {
    auto h = std::make_unique<har::HeaderRec>();
    h->Name = "VAL";
    h->LongName = "benchmark values";
    h->HeadType = "RE";
    h->FileType = "RE";
    h->StoreMethod = "FULL";
    h->Dims.fill(1);
    h->Dims[0] = 2;
    h->Dims[7] = kRegions;
    h->Dims[6] = columns;
    h->RE.acdim = 2;
    h->RE.acdmkn = true;
    h->RE.stknow = true;
    h->RE.CoefName = "VAL";
    const std::pair<std::string, int> sets[] = {{"REG", kRegions}, {"X", columns}};
    for (int k = 0; k < 2; ++k) {
        const auto elements = Names(sets[k].first.substr(0, 1), sets[k].second);
        h->RE.RDelst[std::size_t(k + 1)] = 'k';
        Check(har::StoreSetDetails2(*h, k + 1, sets[k].first, sets[k].second, &elements));
    }
    Check(har::AllocMat7(h->HeadMat, har::HeaderMat7Dims(*h)));
    std::ifstream raw(raw_name, std::ios::binary);
    const auto values = h->HeadMat.values();
    raw.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size_bytes()));
    if (raw.gcount() != std::streamsize(values.size_bytes())) {
        std::cerr << "har_raw: " << raw_name << " is too short\n";
        return 1;
    }
    Check(har::CompleteHeaderRecord(h.get()));
    har::SetSparsePercent(100);
    har::RecordFile file;
    Check(har::CreateLaheyFile(file, out, true));
    if (count == 0) Check(har::WriteHead(file, *h, true));
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(1000 + i % 1000);
        const std::string name = "V" + number.substr(1);
        h->Name = name;
        h->RE.CoefName = name;
        Check(har::WriteHead(file, *h, true));
    }
    Check(har::CloseLaheyFile(file));
    return 0;
}

int Sup(const std::string& out) {
    Check(tarnex_bench::WriteRegionGroupsSup(out, "har_raw"));
    return 0;
}

int Dump(const std::string& in, const std::string& name, const std::string& out) {
    har::HeaderPtr h;
    Check(har::ReadHeaderFromHarFile(in, name, h));
    if (!h) {
        std::cerr << "har_raw: no header " << name << " in " << in << "\n";
        return 1;
    }
    std::ofstream raw(out, std::ios::binary | std::ios::trunc);
    const auto values = h->HeadMat.values();
    raw.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size_bytes()));
    return raw ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 5) return Make(argv[2], std::stoi(argv[3]), argv[4]);
    if (mode == "many" && argc == 6) return Make(argv[2], std::stoi(argv[3]), argv[5], std::stoi(argv[4]));
    if (mode == "sup" && argc == 3) return Sup(argv[2]);
    if (mode == "dump" && argc == 5) return Dump(argv[2], argv[3], argv[4]);
    std::cerr << "usage: har_raw make RAW COLUMNS OUT.HAR | many RAW COLUMNS COUNT OUT.HAR | sup OUT.HAR | "
                 "dump IN.HAR NAME OUT.RAW\n";
    return 2;
}
