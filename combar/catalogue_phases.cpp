// Phases 3 to 5 of a run: the sets of OLD and SUP, the subset relations and the mappings.

#include "combar_session.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/header_records.hpp"
#include "map_headers.hpp"
#include "set_headers.hpp"

namespace combar {

// Reads only the descriptions of OLD's real-array headers and stores their sets. The store count
// afterwards becomes old_set_count, so positions 1..old_set_count are OLD sets and every set added
// later comes after them.
har::Status ScanOldSets(Session& s) {
    har::RecordFile file;
    auto opened = har::OpenLaheyFile(file, s.args.old_file);
    if (!opened) return std::move(opened).status();
    const bool fujitsu = *opened;
    file.set_skip_by_reading(true);
    s.Line("Opened OLD file: " + s.args.old_file + "     flavour: " + std::string(har::FlavourName(fujitsu)));
    s.Line("");
    s.Line("Scanning RE matrices on OLD file for sets.....");
    // Only the descriptions are wanted here: reading through the data in large sequential reads costs
    // less than a seek and a small read at every record.
    for (;;) {
        har::HeaderRec header;
        auto found = har::GetHeaderRecord(file, header, fujitsu);
        if (!found) return std::move(found).status();
        if (!*found) break;
        // Headers that are not real arrays contribute no sets.
        if (!IsRealArrayType(header.HeadType)) continue;
        if (auto added = StoreHeaderSets(s.sets, &header); !added) return std::move(added).status();
    }
    (void)file.Close();
    s.old_set_count = s.sets.Count();
    // An OLD file without sets leaves nothing to aggregate, so the run stops here.
    if (s.old_set_count == 0) {
        s.Line("No sets were recognized in RE matrices on the OLD file.");
        return har::Status::error("Nothing to do");
    }
    s.Line("The following sets were found in RE matrices on the OLD file (size in brackets):");
    for (std::int32_t p = 1; p <= s.old_set_count; ++p)
        s.Line("   " + SetDisplayText(&s.sets.At(p)));
    return har::Status::ok();
}

// SUP sets are appended after the OLD ones, so an unchanged count means SUP added none. Subset
// relations are then found over both groups and listed as pairs of store positions, the first a
// subset of the second.
har::Status CollectSupSets(Session& s) {
    if (auto st = StoreHARFileSets(s.sets, s.sup.get()); !st) return st;
    s.Line("");
    if (s.sets.Count() == s.old_set_count) {
        s.Line("No more sets were recognized in the SUP file.");
    } else {
        s.Line("The following additional sets were found in the SUP file (size in brackets):");
        for (std::int32_t p = s.old_set_count + 1; p <= s.sets.Count(); ++p)
            s.Line("   " + SetDisplayText(&s.sets.At(p)));
    }
    if (auto st = FindSubsets(s.sets); !st) return st;
    s.Line("");
    if (s.sets.subset_arr.empty()) {
        s.Line("No subset relations were detected.");
    } else {
        s.Line("The following subset relations were detected:");
        for (const auto& [pair, positions] : s.sets.subset_arr)
            s.Line("   " + SetDisplayText(&s.sets.At(pair.first)) + " subset of " +
                   SetDisplayText(&s.sets.At(pair.second)));
    }
    return har::Status::ok();
}

// Stops at the first invalid mapping after printing its reason; a mapping that does not cover only
// gets a warning. RunPhases calls this again after the implied mappings are added.
har::Status CheckAllMappings(Session& s) {
    for (auto& mapping : s.maps.maps) {
        const auto validity = CheckMapValid(mapping, s.sets);
        const std::string text = MappingDisplayText(&mapping, s.sets);
        if (!validity.valid) {
            s.Line("ERROR in mapping " + text);
            s.Line(validity.reason);
            return har::Status::error("Bad mapping");
        }
        if (!mapping.covers) s.Line("WARNING - mapping does not \"cover\":" + text);
    }
    return har::Status::ok();
}

har::Status CollectMappings(Session& s) {
    if (auto st = StoreHARFileMaps(s.maps, s.sets, s.sup.get()); !st) return st;
    s.Line("");
    // Having no mappings is fatal, since nothing could be aggregated.
    if (s.maps.Count() == 0)
        return har::Status::error("No mappings recognized in SUP file: " + s.args.sup_file);
    s.Line("The following mappings were recognized in the SUP file:");
    for (const auto& mapping : s.maps.maps)
        s.Line("   " + MappingDisplayText(&mapping, s.sets));
    if (auto st = CheckAllMappings(s); !st) return st;

    // Every set starts unmapped, so the loop below alone decides which mapping each source set
    // uses.
    for (auto& set : s.sets.sets)
        set.mapping_position = 0;
    for (std::int32_t p = 1; p <= s.maps.Count(); ++p) {
        auto& mapping = s.maps.At(p);
        auto& from = s.sets.At(mapping.from_set);
        s.Line("");
        mapping.used = false;
        const std::string text = MappingDisplayText(&mapping, s.sets);
        // The first mapping in store order from a set wins, and any later one from the same set
        // stays unused with only a warning. For example, with mappings 1 and 3 both from set 2,
        // set 2 keeps mapping_position 1.
        if (from.mapping_position != 0) {
            s.Line("!!!!!  WARNING !!!!!");
            s.Line("Set " + SetDisplayText(&from) + " already mapped from. " + "Ignoring " + text);
        } else {
            mapping.used = true;
            from.mapping_position = p;
            s.Line("Set " + SetDisplayText(&from) + " will be mapped by " + text);
        }
    }
    return har::Status::ok();
}

} // namespace combar
