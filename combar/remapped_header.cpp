/*
 * Builds the aggregated copy of a real header. MakeRemappedHeader chooses mappings per dimension
 * and calls CreateRemappedHeader when any apply; otherwise it may clone the header unchanged.
 * CreateRemappedHeader checks its inputs and gets a plan from PlanRemap. It then starts an empty
 * target with StartTargetHeader and copies element lists of unmapped dimensions. Next it fills the
 * values by sum or weighted mean, and finishes set names and element lists with
 * FinishTargetHeader. The target reaches the caller's pointer only after every step succeeds, so a
 * failure leaves it empty.
 */
#include "remapped_header.hpp"

#include "element_lists.hpp"
#include "harlib/har_read.hpp"
#include "remap_arrays.hpp"
#include "set_headers.hpp"
#include "text_rules.hpp"

namespace combar {

namespace {

// Dimension k's size goes to slot 8 - k, the same slot order the header uses for Dims and
// SetNames.
har::Mat7Dims SlotsOf(const Sizes7& sizes) {
    har::Mat7Dims dims{};
    for (int k = 1; k <= 7; ++k)
        dims[static_cast<std::size_t>(8 - k)] = sizes[static_cast<std::size_t>(k - 1)];
    return dims;
}

Sizes7 SizesOf(const har::HeaderRec& header) {
    Sizes7 sizes{};
    for (int k = 1; k <= 7; ++k)
        sizes[static_cast<std::size_t>(k - 1)] = header.DimSize(k);
    return sizes;
}

// Everything but the data containers.
void CopyDescription(const har::HeaderRec& from, har::HeaderRec& to) {
    to.Name = from.Name;
    to.LongName = from.LongName;
    to.HeadType = from.HeadType;
    to.FileType = from.FileType;
    to.StoreMethod = from.StoreMethod;
    to.NumStrings = from.NumStrings;
    to.LenString = from.LenString;
    to.Dim1 = from.Dim1;
    to.Dim2 = from.Dim2;
    to.Dims = from.Dims;
    to.RE = from.RE;
    to.V3Lims = from.V3Lims;
    to.V3Info = from.V3Info;
    to.SetNames = from.SetNames;
    to.SizeText = from.SizeText;
    to.SizeNumText = from.SizeNumText;
    to.NumElms = from.NumElms;
    to.IsRealData = from.IsRealData;
    to.HasSetInfo = from.HasSetInfo;
    to.IsV3 = from.IsV3;
}

} // namespace

har::Result<RemapPlan> PlanRemap(const har::HeaderRec& header, const DimensionMaps& dims,
                                 const MapStore& maps, const SetStore& sets, RemapMode mode) {
    RemapPlan plan;
    plan.source = SizesOf(header);
    // Target sizes start equal to source sizes, and only mapped dimensions change below.
    plan.target = plan.source;
    for (std::size_t d = 0; d < 7; ++d) {
        if (dims.mapping[d] == 0) continue;
        const auto& mapping = maps.At(dims.mapping[d]);
        const auto from_size = sets.At(mapping.from_set).num_elements;
        const auto to_size = sets.At(mapping.to_set).num_elements;
        if (from_size < 1) return har::Status::error("FromSetSize<1");
        // In memory, a mapping whose length differs from its source set gets this message before
        // the general size check.
        if (mode == RemapMode::kInMemory && mapping.IntMappingSize() != from_size)
            return har::Status::error("FromSetSize <> IntMappingSize");
        // The array's own extent on the dimension must equal the source set's size. An array of 12
        // with a 10-element set fails with "10<>12".
        if (plan.source[d] != from_size || mapping.IntMappingSize() != from_size)
            return har::Status::error("Mapping Size mismatch: " + std::to_string(from_size) + "<>" +
                                      std::to_string(plan.source[d]));
        // In reading mode a mapping may not enlarge a dimension; in memory it may.
        if (mode == RemapMode::kReading && to_size > from_size)
            return har::Status::error("ToSetSize > FromSetSize");
        for (const auto v : mapping.int_mapping) {
            if (v < 1) return har::Status::error("MapTo<1");
            // Every position is confirmed within 1..to_size before it is used as a target
            // subscript.
            if (v > to_size) return har::Status::error("MapTo>ToSetSize");
        }
        plan.target[d] = to_size;
        // The plan points into records of the mapping store, so it holds only while that store's
        // vector is not appended to.
        plan.positions[d] = &mapping.int_mapping;
        plan.maps[d] = &mapping;
    }
    return plan;
}

har::Status StartTargetHeader(const har::HeaderRec& source, const RemapPlan& plan, std::string_view new_name,
                              har::HeaderPtr& target) {
    // target must be empty, so an existing header is never replaced.
    if (target) return har::Status::error("Expected Nil Pointer");
    auto made = std::make_unique<har::HeaderRec>();
    CopyDescription(source, *made);
    made->Name = std::string(new_name);
    // The remapped values are held, and written, as 32-bit reals whatever the source's width.
    made->HeadType = "RE";
    for (int k = 1; k <= 7; ++k)
        made->Dims[static_cast<std::size_t>(8 - k)] = plan.target[static_cast<std::size_t>(k - 1)];
    if (auto st = har::AllocMat7(made->HeadMat, SlotsOf(plan.target)); !st) return st;
    har::AdviseHugePages(made->HeadMat.values());
    target = std::move(made);
    return har::Status::ok();
}

har::Status FinishTargetHeader(har::HeaderRec& target, const RemapPlan& plan, const SetStore& sets,
                               bool keep_names, bool require_elements) {
    // `target` still holds the source's names by slot; element lists are copied fresh for every slot.
    const auto source_names = target.SetNames;
    for (int k = 1; k <= 7; ++k) {
        const auto d = static_cast<std::size_t>(k - 1);
        const auto slot = static_cast<std::size_t>(8 - k);
        const auto* mapping = plan.maps[d];
        if (mapping == nullptr) continue;
        const auto& to = sets.At(mapping->to_set);
        // With require_elements, a target set without element names is an error; otherwise the
        // slot ends with no element list.
        if (!to.elements && require_elements)
            return har::Status::error("Unexpected Nil Pointer").tag("DupePStrVec");
        // keep_names keeps the source's set name on the dimension; otherwise the target set's name
        // is used. Either is cut to the name length.
        const std::string name = LeftChars(keep_names ? source_names[slot] : to.name, kMaxNameLength);
        target.SetNames[slot] = name;
        // The old list is cleared first, so a target set without element names leaves the slot
        // empty instead of holding source elements.
        target.SetElements[slot].reset();
        auto& re = target.RE;
        if (k <= 7) {
            re.StName[static_cast<std::size_t>(k)] = name;
            // A dimension marked 'e' keeps its mark and count. Others get 'k' when the target set
            // has element names and 'u' when not, with the target size as count.
            if (re.RDelst[static_cast<std::size_t>(k)] != 'e') {
                re.RDelst[static_cast<std::size_t>(k)] = to.elements ? 'k' : 'u';
                re.elno[static_cast<std::size_t>(k)] = to.num_elements;
            }
        }
        if (to.elements) {
            if (auto st = ToPStrVec(*to.elements, target.SetElements[slot]); !st) return st;
        }
    }
    return har::CompleteHeaderRecord(&target);
}

namespace {

// Element lists of the unmapped dimensions, copied from the source.
har::Status CopyUnmappedElements(const har::HeaderRec& source, const RemapPlan& plan,
                                 har::HeaderRec& target) {
    for (int k = 1; k <= 7; ++k) {
        const auto slot = static_cast<std::size_t>(8 - k);
        if (plan.maps[static_cast<std::size_t>(k - 1)] != nullptr || source.SetElements[slot].is_nil())
            continue;
        // The count passed is the list's size minus one, matching lists indexed from 1.
        const auto count = static_cast<std::int64_t>(source.SetElements[slot].size()) - 1;
        if (auto st = har::DupePStrVec(source.SetElements[slot], target.SetElements[slot], count); !st)
            return std::move(st).status();
    }
    return har::Status::ok();
}

} // namespace

har::Status CreateRemappedHeader(const har::HeaderRec* header, const har::HeaderRec* weights, bool keep_names,
                                 const DimensionMaps& dims, std::string_view new_name, const MapStore& maps,
                                 const SetStore& sets, har::HeaderPtr& result) {
    constexpr std::string_view kTag = "CreateRemappedHeader";
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag(kTag);
    if (result) return har::Status::error("Expected Nil Pointer").tag(kTag);
    if (!IsRealArrayType(header->HeadType)) return har::Status::error("Expected RE header").tag(kTag);
    if (weights != nullptr) {
        if (!IsRealArrayType(weights->HeadType))
            return har::Status::error("Expected RE weight header").tag(kTag);
        // Weights must match the values on all seven dimensions, so they pair one-to-one with
        // source cells.
        for (int k = 1; k <= 7; ++k)
            if (weights->DimSize(k) != header->DimSize(k))
                return har::Status::error("Weight dimension mismatch").tag(kTag);
    }
    // kInMemory allows a mapping to enlarge a dimension but requires its length to equal the
    // source set size.
    auto plan = PlanRemap(*header, dims, maps, sets, RemapMode::kInMemory);
    if (!plan) return std::move(plan).status().tag(kTag);

    har::HeaderPtr made;
    if (auto st = StartTargetHeader(*header, *plan, new_name, made); !st) return std::move(st).tag(kTag);
    if (auto st = CopyUnmappedElements(*header, *plan, *made); !st) return std::move(st).tag(kTag);

    const TargetIndex index(plan->source, plan->positions, plan->target);
    const auto source_values = header->HeadMat.values();
    // The stored value count must equal the product of the source sizes that the index walks over.
    if (static_cast<std::int64_t>(source_values.size()) != index.SourceCells())
        return har::Status::error("Unexpected nil Root").tag("ReMapMat7").tag(kTag);
    har::DoubleMat7 work;
    // One double per target cell, which the remap functions add into.
    if (auto st = har::AllocDoubleMat7(work, SlotsOf(plan->target)); !st) return std::move(st).tag(kTag);
    har::AdviseHugePages(work.values());
    if (weights == nullptr) {
        ReMapSum(source_values, index, work.values(), made->HeadMat.values());
    } else {
        if (weights->HeadMat.values().size() != source_values.size())
            return har::Status::error("Unexpected nil W Root").tag("ReMapWgMat7").tag(kTag);
        har::DoubleMat7 denominator;
        if (auto st = har::AllocDoubleMat7(denominator, SlotsOf(plan->target)); !st)
            return std::move(st).tag(kTag);
        ReMapWeighted(source_values, weights->HeadMat.values(), index, work.values(), denominator.values(),
                      made->HeadMat.values());
    }
    // The double work array is freed before element lists are copied into the target.
    work.reset();
    // require_elements is false here, so target sets without element names are accepted.
    if (auto st = FinishTargetHeader(*made, *plan, sets, keep_names, false); !st)
        return std::move(st).tag(kTag);
    result = std::move(made);
    return har::Status::ok();
}

har::Result<RemapOutcome> MakeRemappedHeader(const har::HeaderRec* header, const har::HeaderRec* weights,
                                             bool keep_names, bool keep_unaffected, const SetStore& sets,
                                             const MapStore& maps) {
    constexpr std::string_view kTag = "MakeRemappedHeader";
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag(kTag);
    RemapOutcome outcome;
    if (IsRealArrayType(header->HeadType)) {
        auto dims = SetUpMapsAndDims(header, maps, sets);
        if (!dims) return std::move(dims).status().tag(kTag);
        outcome.mapped_dimensions = dims->count;
        // With no mapped dimension, the header falls through to the keep_unaffected step, as any
        // non-real header does.
        if (dims->count > 0) {
            if (auto st = CreateRemappedHeader(header, weights, keep_names, *dims, header->Name, maps, sets,
                                               outcome.header);
                !st)
                return std::move(st).tag(kTag);
            return outcome;
        }
    }
    // keep_unaffected clones the header unchanged; without it, the outcome carries no header.
    if (keep_unaffected) {
        if (auto st = har::CloneHeader(header, outcome.header); !st) return std::move(st).tag(kTag);
    }
    // mapped_dimensions is 0 for non-real headers and for real headers that no mapping fits.
    return outcome;
}

} // namespace combar
