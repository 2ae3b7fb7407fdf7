/*
 * Builds mappings from headers of the supplementary file and picks the mapping for each dimension
 * of a real array. MapFromHeader parses a header's description and finds both sets in the set
 * store. It fills the per-element target positions from an integer vector or from a list of target
 * element names, then validates the result. StoreHARFileMaps passes each integer or string header
 * through StoreHeaderMaps into the mapping store, silently skipping headers that are no mapping.
 * SetUpMapsAndDims later scans that store once per array dimension.
 */
#include "map_headers.hpp"

#include "element_lists.hpp"
#include "map_description.hpp"
#include "set_headers.hpp"
#include "text_rules.hpp"

namespace combar {

namespace {

HeaderMapping NoMapping(std::string reason) {
    HeaderMapping result;
    result.reason = std::move(reason);
    return result;
}

std::string NoSetReason(const std::string& name) {
    return "There is no set \"" + name + "\" in the set library";
}

} // namespace

HeaderMapping MapFromHeader(const SetStore& sets, const har::HeaderRec* header) {
    if (header == nullptr) return NoMapping("unspecified reason");
    const bool is_ints = header->HeadType == "2I";
    // Only "2I" and "1C" headers can carry a mapping.
    if (!is_ints && header->HeadType != "1C") return NoMapping("Not an integer or string header");
    if (is_ints && header->IntArr.is_nil()) return NoMapping("unspecified reason");
    // An integer header must be a vector, so one of its two dimensions has to be 1.
    if (is_ints && header->Dim1 != 1 && header->Dim2 != 1) return NoMapping("Not an integer vector");

    const auto description = ParseMapDescription(header->LongName);
    if (!description.ok) return NoMapping(description.reason);
    const auto from = FindSetElems(sets, description.from_name, description.from_size);
    if (!from.found) return NoMapping(NoSetReason(description.from_name));
    const auto to = FindSetElems(sets, description.to_name, description.to_size);
    if (!to.found) return NoMapping(NoSetReason(description.to_name));

    MapRecord mapping;
    mapping.name = description.name;
    mapping.from_set = from.position;
    mapping.to_set = to.position;
    mapping.from_key = sets.At(from.position).key;
    mapping.to_key = sets.At(to.position).key;
    mapping.key = MakeMappingKey(description.name, description.from_name, description.from_size,
                                 description.to_name, description.to_size);
    const auto n = description.from_size;
    // Entries start at 0, which CheckMapValid rejects, so any entry left unfilled makes the
    // mapping invalid.
    mapping.int_mapping.assign(static_cast<std::size_t>(n), 0);

    if (!is_ints) {
        if (header->StringRec.is_nil()) return NoMapping("StringRec = nil");
        // StringRec is indexed from 1, so n names need n + 1 slots.
        if (header->NumStrings != n || header->StringRec.size() < static_cast<std::size_t>(n) + 1)
            return NoMapping("String vector is wrong size");
        for (std::int32_t i = 1; i <= n; ++i) {
            // The wanted name is upper-cased and cut to the name length, and target elements are
            // upper-cased too, so case is ignored: "south" matches a target element "South".
            const auto wanted =
                LeftChars(UpperAZ(header->StringRec[static_cast<std::size_t>(i)]), kMaxNameLength);
            std::int32_t entry = 0;
            if (to.elements != nullptr)
                for (std::size_t t = 0; t < to.elements->size() && entry == 0; ++t)
                    if (UpperAZ((*to.elements)[t]) == wanted) entry = static_cast<std::int32_t>(t + 1);
            if (entry == 0) return NoMapping("Element \"" + wanted + "\" is not a member of the target set");
            mapping.int_mapping[static_cast<std::size_t>(i - 1)] = entry;
        }
    } else if (header->Dim1 == n && header->Dim2 >= 1) {
        for (std::int32_t i = 1; i <= n; ++i)
            mapping.int_mapping[static_cast<std::size_t>(i - 1)] = header->IntArr.at(i, 1);
    } else if (header->Dim2 == n && header->Dim1 >= 1) {
        for (std::int32_t i = 1; i <= n; ++i)
            mapping.int_mapping[static_cast<std::size_t>(i - 1)] = header->IntArr.at(1, i);
    } else {
        return NoMapping("Integer vector is wrong size");
    }

    if (const auto validity = CheckMapValid(mapping, sets); !validity.valid)
        return NoMapping("Invalid mapping: " + validity.reason);
    HeaderMapping result;
    result.mapping = std::move(mapping);
    return result;
}

har::Status StoreHeaderMaps(MapStore& maps, const SetStore& sets, const har::HeaderRec* header) {
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag("StoreHeaderMaps");
    auto found = MapFromHeader(sets, header);
    // A header that describes no mapping is not an error; its reason is dropped.
    if (!found.mapping) return har::Status::ok();
    // A duplicate key returns the stored position without adding anything, which also counts as
    // success here.
    if (auto added = AddToMapStore(maps, sets, std::move(*found.mapping)); !added)
        return std::move(added).status().tag("StoreHeaderMaps");
    return har::Status::ok();
}

har::Status StoreHARFileMaps(MapStore& maps, const SetStore& sets, const har::HarFileRec* image) {
    if (image == nullptr) return har::Status::ok();
    for (const auto& header : image->Headers) {
        if (!header || (header->HeadType != "2I" && header->HeadType != "1C")) continue;
        if (auto st = StoreHeaderMaps(maps, sets, header.get()); !st)
            return std::move(st).tag("StoreHARFileMaps");
    }
    return har::Status::ok();
}

har::Result<DimensionMaps> SetUpMapsAndDims(const har::HeaderRec* header, const MapStore& maps,
                                            const SetStore& sets) {
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag("SetUpMapsAndDims");
    if (!IsRealArrayType(header->HeadType))
        return har::Status::error("Expected RE header").tag("SetUpMapsAndDims");
    DimensionMaps result;
    for (int k = 1; k <= 7; ++k) {
        const auto d = static_cast<std::size_t>(k - 1);
        const auto size = header->DimSize(k);
        // Dimension k's set name is held in slot 8 - k, so dimension 1 reads slot 7.
        const auto set_name = UpperAZ(header->SetNames[static_cast<std::size_t>(8 - k)]);
        // The new size starts as the old size, so unmapped dimensions keep their extent.
        result.new_size[d] = size;
        if (set_name.empty()) continue;
        for (std::int32_t p = 1; p <= maps.Count(); ++p) {
            const auto& mapping = maps.At(p);
            const auto& from = sets.At(mapping.from_set);
            // A mapping applies only when it is marked used, its source set has exactly this
            // dimension's size, and its source name matches ignoring case.
            if (!mapping.used || from.num_elements != size || UpperAZ(from.name) != set_name) continue;
            result.mapping[d] = p;
            result.new_size[d] = sets.At(mapping.to_set).num_elements;
            ++result.count;
            // Only the first fitting mapping in store order is applied to a dimension.
            break;
        }
    }
    return result;
}

} // namespace combar
