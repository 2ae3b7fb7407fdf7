#pragma once
// The regional grouping the Combar benchmarks share: REG(1000) mapped onto AGG(100) in groups of ten,
// written as a SUP file holding the set AGG and the mapping MAP1.
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_rec.hpp"
#include "harlib/time_text.hpp"

#include <memory>
#include <string>

namespace tarnex_bench {

inline constexpr int kRegions = 1000;
inline constexpr int kGroups = 100;

// Writes the SUP file `out`; `program` is named in its history.
inline har::Status WriteRegionGroupsSup(const std::string& out, const std::string& program) {
    har::HarFilePtr sup;
    if (auto st = har::NewHarFile(sup, program, har::LocalDateTimeText()); !st) return st;
    auto agg = std::make_unique<har::HeaderRec>();
    har::PStrVec agg_names;
    if (auto st = har::AllocPStrVec(agg_names, kGroups); !st) return st;
    for (int i = 1; i <= kGroups; ++i)
        agg_names[std::size_t(i)] = "G" + std::to_string(i);
    if (auto st = har::Create1C(agg, "AGG", "Set AGG regional groups", 12, kGroups, agg_names); !st)
        return st;
    if (auto st = har::AddHeaderNil(sup.get(), agg); !st) return st;
    auto map = std::make_unique<har::HeaderRec>();
    map->Name = "MAP1";
    map->LongName = "Mapping REGMAP from REG(1000) to AGG(100)";
    map->HeadType = "2I";
    map->FileType = "2I";
    map->StoreMethod = "FULL";
    map->Dim1 = 1;
    map->Dim2 = kRegions;
    if (auto st = har::AllocArr(map->IntArr, 1, kRegions); !st) return st;
    for (int i = 1; i <= kRegions; ++i)
        map->IntArr.at(1, i) = (i - 1) / (kRegions / kGroups) + 1;
    if (auto st = har::AddHeaderNil(sup.get(), map); !st) return st;
    return har::WriteHarFile(out, program, har::LocalDateTimeText(), *sup);
}

} // namespace tarnex_bench
