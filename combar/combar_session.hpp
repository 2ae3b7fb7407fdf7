#pragma once
// What one Combar run holds from phase to phase. Each phase prints its own report lines and returns a
// failed Status whose message is the fatal error that stops the run.

#include "combar_options.hpp"
#include "harlib/header_rec.hpp"
#include "map_store.hpp"
#include "set_store.hpp"
#include "weighting.hpp"

#include <ostream>
#include <string_view>
#include <vector>

namespace combar {

struct Session {
    Session(CombarArgs arguments, std::ostream& stream) : args(std::move(arguments)), out(stream) {}

    CombarArgs args;
    std::ostream& out;
    har::HarFilePtr sup; // the supplementary file, held whole
    SetStore sets;       // OLD sets first, then SUP sets, then sets made for implied mappings
    std::int32_t old_set_count = 0;
    MapStore maps;
    std::vector<WeightPair> weights;
    std::int64_t physical_memory_kb = 0;

    void Line(std::string_view text) const { out << text << '\n'; }
};

// Phase 3: the sets of the real arrays of OLD ("Nothing to do" when there are none).
[[nodiscard]] har::Status ScanOldSets(Session& session);
// Phase 4: the sets of SUP and the subset relations.
[[nodiscard]] har::Status CollectSupSets(Session& session);
// Phase 5: the mappings of SUP, checked, and the choice of one mapping per source set.
[[nodiscard]] har::Status CollectMappings(Session& session);
// Checks every stored mapping, printing covering warnings; "Bad mapping" for an invalid one.
[[nodiscard]] har::Status CheckAllMappings(Session& session);
// Phase 6: implied mappings for OLD sets that are subsets of mapped sets.
[[nodiscard]] har::Status AddImpliedMappings(Session& session);
// Phase 7, second half: the weighting instructions of the "WAGG" header.
[[nodiscard]] har::Status ReadWeightInstructions(Session& session);
// Phase 8: reads OLD header by header, remaps, and writes NEW.
[[nodiscard]] har::Status AggregateOldFile(Session& session);

} // namespace combar
