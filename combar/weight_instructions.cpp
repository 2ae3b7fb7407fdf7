// Phase 7 of a run: the weighting instructions of the "WAGG" header of SUP.

#include "combar_session.hpp"
#include "harlib/header_name.hpp"

namespace combar {

// Clears earlier pairs, then takes the first SUP header whose normalised name is WAGG. Without
// one, the run goes on unweighted and still succeeds.
har::Status ReadWeightInstructions(Session& s) {
    s.weights.clear();
    const har::HeaderRec* wagg = nullptr;
    for (const auto& header : s.sup->Headers) {
        if (header && har::NormHeaderName(header->Name) == "WAGG") {
            wagg = header.get();
            break;
        }
    }
    if (wagg == nullptr) {
        s.Line("Could not locate \"WAGG\" header on SUP file,");
        s.Line("so no weighted aggregation will be performed.");
        return har::Status::ok();
    }
    // Only a 1C header with strings is read. The count is NumStrings (0 when negative), capped at
    // the highest 1-based index StringRec holds.
    if (wagg->HeadType == "1C" && !wagg->StringRec.is_nil()) {
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(wagg->NumStrings, 0)),
                                                 wagg->StringRec.size() - 1);
        for (std::size_t i = 1; i <= count; ++i) {
            const auto parsed = ParseWeightString(wagg->StringRec[i]);
            // An empty header name ends the list; other unreadable strings are passed over.
            if (parsed.kind == WeightStringKind::kStop) break;
            if (parsed.kind != WeightStringKind::kPair) continue;
            // The table is bounded; rather than aggregate some arrays unweighted, refuse a longer list.
            if (s.weights.size() == kMaxWeightPairs)
                return har::Status::error("Too many weighting instructions in \"WAGG\" header: max is " +
                                          std::to_string(kMaxWeightPairs));
            // The heading is printed once, before the first pair.
            if (s.weights.empty()) s.Line("Found \"WAGG\" header on SUP file");
            s.Line("   weight \"" + parsed.pair.header + "\" using \"" + parsed.pair.weight + "\"");
            s.weights.push_back(parsed.pair);
        }
    }
    // Also reached when WAGG is not 1C; in either case the run succeeds with no weights.
    if (s.weights.empty()) {
        s.Line("Found \"WAGG\" header on SUP file");
        s.Line("  but could not interpret any weighting instructions.");
    }
    return har::Status::ok();
}

} // namespace combar
