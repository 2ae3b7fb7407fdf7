// Phase 8 of a run: every header of OLD is remapped, copied, replaced or dropped, and NEW is written.

#include "aggregated_reader.hpp"
#include "combar_session.hpp"
#include "element_lists.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/header_name.hpp"
#include "harlib/header_records.hpp"
#include "harlib/streamed_output.hpp"
#include "harlib/time_text.hpp"
#include "remapped_header.hpp"
#include "set_description.hpp"
#include "set_headers.hpp"
#include "text_rules.hpp"

namespace combar {

using har::StreamedHarOutput;

namespace {

// The open OLD file and its flavour. The flavour defaults to true, but AggregateOldFile replaces
// it with what opening the file reports, and every data read in this phase passes it on.
struct OldFile {
    har::RecordFile file;
    bool fujitsu = true;
};

har::Status Append(StreamedHarOutput& output, har::HeaderPtr& header) {
    return output.Add(header);
}

// Returns the first SUP header whose normalised name matches, skipping empty slots. The pointer
// stays owned by the session's SUP file; the result is nullptr when no header matches.
const har::HeaderRec* FindSupHeader(const Session& s, std::string_view name) {
    const auto wanted = har::NormHeaderName(name);
    for (const auto& header : s.sup->Headers)
        if (header && har::NormHeaderName(header->Name) == wanted) return header.get();
    return nullptr;
}

// The OLD set whose mapping replaces a "1C" set header: by key, or else by its elements.
const SetRecord* ReplacingSet(const Session& s, const har::HeaderRec& header) {
    // A long name that does not parse as a set description means the header is not taken for a
    // set, so it falls through to being copied or discarded.
    const auto name = ParseSetDescription(header.LongName, header.NumStrings, header.Name);
    if (!name) return nullptr;
    // A key match counts only for an OLD set (positions 1..old_set_count) that has a chosen
    // mapping; otherwise the elements are compared instead.
    const auto by_key = FindSetByKey(s.sets, MakeSetKey(*name, header.NumStrings));
    if (by_key >= 1 && by_key <= s.old_set_count && s.sets.At(by_key).mapping_position != 0)
        return &s.sets.At(by_key);
    const auto strings = ToElementList(header.StringRec, header.NumStrings);
    if (!strings) return nullptr;
    // Takes the first OLD set, in store order, that has the same count, a mapping and known
    // elements equal to the header's strings.
    for (std::int32_t p = 1; p <= s.old_set_count; ++p) {
        const auto& set = s.sets.At(p);
        if (set.num_elements == header.NumStrings && set.mapping_position != 0 && set.elements &&
            SameElements(&*strings, &*set.elements, header.NumStrings))
            return &set;
    }
    return nullptr;
}

// A 1C header whose strings are at most 12 characters long is tested as a set of OLD. If it is a
// mapped one, the target set is written under the same header name. Any other header is discarded
// or copied according to the U option.
har::Status HandleOtherHeader(Session& s, OldFile& old, har::HeaderPtr& header, StreamedHarOutput& output) {
    const std::string name = header->Name;
    const std::string type = header->HeadType;
    bool data_read = false;
    if (type == "1C" && header->LenString <= 12 && header->NumStrings >= 1) {
        if (auto st = har::ReadHeaderData(old.file, *header, old.fujitsu); !st) return st;
        // Records that the data is already in memory, so the copy path below does not read it a
        // second time.
        data_read = true;
        if (const auto* set = ReplacingSet(s, *header)) {
            const auto& mapping = s.maps.At(set->mapping_position);
            // A copy of the target set, given the OLD header's name, so the stored set itself
            // keeps its own header name.
            SetRecord target = s.sets.At(mapping.to_set);
            target.header_name = name;
            har::HeaderPtr replacement;
            if (auto st = SetRecToHeadRec(target, replacement); !st) return st;
            if (s.args.keep_names) replacement->LongName = header->LongName;
            if (auto st = Append(output, replacement); !st) return st;
            s.Line("Replaced 1C set element data at " + name);
            return har::Status::ok();
        }
    }
    if (!s.args.keep_unaffected) {
        s.Line("Discarding data at " + name + " type " + type);
        return har::Status::ok();
    }
    s.Line("Copying data at " + name + " type " + type);
    if (!data_read) {
        if (auto st = har::ReadHeaderData(old.file, *header, old.fujitsu); !st) return st;
    }
    return Append(output, header);
}

// The paired SUP header must match in all seven dimension sizes. The data is then read whole and
// remapped with those weights.
har::Status HandleWeightedHeader(Session& s, OldFile& old, har::HeaderPtr& header, const WeightPair& pair,
                                 StreamedHarOutput& output) {
    const std::string first_line = "Aggregating RE data " + header->Name + " using weights " + pair.weight;
    s.Line(first_line);
    const auto* weights = FindSupHeader(s, pair.weight);
    if (weights == nullptr) {
        s.Line(first_line);
        return har::Status::error("Cannot locate header " + pair.weight + " in SUP file");
    }
    bool same_sizes = true;
    for (int k = 1; k <= 7; ++k)
        same_sizes = same_sizes && weights->DimSize(k) == header->DimSize(k);
    if (!same_sizes) {
        s.Line("Aggregating RE data " + header->Name + ", size " + header->SizeNumText + " using weights " +
               pair.weight + ", size " + weights->SizeNumText);
        return har::Status::error("Weight " + pair.weight + " has different size to input header " +
                                  header->Name);
    }
    auto st = har::ReadHeaderData(old.file, *header, old.fujitsu);
    // A failed read is carried into the outcome, so both kinds of failure take the one error path
    // below.
    har::Result<RemapOutcome> outcome = st ? MakeRemappedHeader(header.get(), weights, s.args.keep_names,
                                                                s.args.keep_unaffected, s.sets, s.maps)
                                           : har::Result<RemapOutcome>(std::move(st));
    // The first report line is printed again before the error, so the failing header is named just
    // above the fatal message.
    if (!outcome) {
        s.Line(first_line);
        return std::move(outcome).status();
    }
    // An outcome without a header means nothing is written to NEW.
    if (outcome->header) return Append(output, outcome->header);
    return har::Status::ok();
}

// With the M or S option and a non-V3 header, the data records are remapped as they are read.
// Otherwise the header is read whole and remapped without weights.
har::Status HandleRealHeader(Session& s, OldFile& old, har::HeaderPtr& header, StreamedHarOutput& output) {
    const std::string name = header->Name;
    har::Result<RemapOutcome> outcome = RemapOutcome{};
    // The record-by-record reader knows the V1 data layout; V3 headers are read whole.
    if (s.args.conserve_memory && !header->IsV3) {
        AggregatedReadOptions options;
        options.single_precision = s.args.single_precision;
        options.keep_names = s.args.keep_names;
        options.keep_unaffected = s.args.keep_unaffected;
        options.physical_memory_kb = s.physical_memory_kb;
        outcome = ReadRemapREHeader(old.file, old.fujitsu, header.get(), options, s.sets, s.maps);
    } else if (auto st = har::ReadHeaderData(old.file, *header, old.fujitsu); !st) {
        outcome = std::move(st);
    } else {
        outcome = MakeRemappedHeader(header.get(), nullptr, s.args.keep_names, s.args.keep_unaffected, s.sets,
                                     s.maps);
    }
    if (!outcome) {
        s.Line("Error aggregating RE data " + name);
        return std::move(outcome).status();
    }
    // Any mapped dimension is reported as aggregated. With none, the header is reported as copied
    // or discarded according to the U option.
    if (outcome->mapped_dimensions > 0)
        s.Line("Aggregated RE data " + name);
    else if (s.args.keep_unaffected)
        s.Line("Copied RE data " + name);
    else
        s.Line("Discarded RE data " + name);
    if (outcome->header) return Append(output, outcome->header);
    return har::Status::ok();
}

} // namespace

// Reads OLD header by header in file order and sends each header to exactly one branch. Reserved
// names are only reported, non-real types go to HandleOtherHeader, real arrays with a weight pair
// go to HandleWeightedHeader, and the rest go to HandleRealHeader. The first failure ends the
// phase before NEW is finished.
har::Status AggregateOldFile(Session& s) {
    OldFile old;
    auto opened = har::OpenLaheyFile(old.file, s.args.old_file);
    if (!opened) return std::move(opened).status();
    old.fujitsu = *opened;
    s.Line("");
    s.Line("Beginning aggregation .....");
    // Each output header is written as soon as it is made; NEW appears only when all are written.
    StreamedHarOutput output;
    if (auto st = output.Open(s.args.new_file, "Combar", har::LocalDateTimeText(), true, {},
                              tarnex::ReplaceMode::KeepExisting);
        !st)
        return st;
    for (;;) {
        // Each header gets a fresh record; GetHeaderRecord yields false at the end of OLD, which
        // ends the loop.
        auto header = std::make_unique<har::HeaderRec>();
        auto found = har::GetHeaderRecord(old.file, *header, old.fujitsu);
        if (!found) return std::move(found).status();
        if (!*found) break;
        har::Status st = har::Status::ok();
        if (har::IsReservedHeader(header->Name)) {
            s.Line("Ignored reserved header " + header->Name);
        } else if (!IsRealArrayType(header->HeadType)) {
            st = HandleOtherHeader(s, old, header, output);
        } else if (const auto* pair = FindWeightPair(s.weights, header->Name)) {
            st = HandleWeightedHeader(s, old, header, *pair, output);
        } else {
            st = HandleRealHeader(s, old, header, output);
        }
        if (!st) return st;
    }
    (void)old.file.Close();
    // Finishing completes NEW, so its failure is fatal, while a failure closing OLD is ignored.
    if (auto st = output.Finish(); !st) return st;
    s.Line("Finished OK; created aggregated file: " + s.args.new_file + "     flavour: New Fujitsu");
    return har::Status::ok();
}

} // namespace combar
