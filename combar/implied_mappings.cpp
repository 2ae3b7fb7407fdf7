// Phase 6 of a run: an OLD set without a mapping of its own that is a subset of a mapped OLD set is
// mapped onto the part of the target set its elements fall into.

#include "combar_session.hpp"
#include "text_rules.hpp"

#include <algorithm>

namespace combar {

namespace {

// The first OLD set, in store order, of which set x is a subset and that has a mapping.
std::int32_t MappedSuperset(const Session& s, std::int32_t x) {
    for (std::int32_t p = 1; p <= s.old_set_count; ++p)
        if (s.sets.Subset(x, p) != nullptr && s.sets.At(p).mapping_position != 0) return p;
    return 0;
}

// The set whose elements are exactly the image (same order, ignoring case), made when there is none.
har::Result<std::int32_t> ImageSet(Session& s, std::int32_t x, std::int32_t target,
                                   const ElementList& image) {
    const auto k = static_cast<std::int32_t>(image.size());
    for (std::int32_t p = 1; p <= s.sets.Count(); ++p) {
        const auto& set = s.sets.At(p);
        if (set.num_elements == k && set.elements && SameElements(&image, &*set.elements, k)) return p;
    }
    const auto name = MakeSetName(s.sets, "AGG" + s.sets.At(x).name, k);
    auto added = AddToSetStore(s.sets, name, &image, "????", k);
    if (!added) return std::move(added).status();
    if (!added->added) return har::Status::error("Expected set to be new");
    s.Line("   Created new set " + SetDisplayText(&s.sets.At(added->position)) + " subset of " +
           SetDisplayText(&s.sets.At(target)));
    return added->position;
}

har::Status ImplyMapping(Session& s, std::int32_t x) {
    s.Line("");
    s.Line("No explicit mapping from set " + SetDisplayText(&s.sets.At(x)));
    const auto superset = MappedSuperset(s, x);
    if (superset == 0) {
        s.Line("   Above set will not be remapped.");
        return har::Status::ok();
    }
    const auto& mapping = s.maps.At(s.sets.At(superset).mapping_position);
    if (mapping.from_set != superset) return har::Status::error("SR2<>MR1^.FromSet");
    const auto target = mapping.to_set;
    s.Line("   However " + SetDisplayText(&s.sets.At(x)) + " is subset of " +
           SetDisplayText(&s.sets.At(superset)));
    s.Line("       which IS mapped by " + mapping.name + " to set " + s.sets.At(target).name);

    // Target positions of x's elements; the distinct ones, in the order of the target set, form the image.
    const auto& in_superset = *s.sets.Subset(x, superset);
    std::vector<std::int32_t> hits;
    hits.reserve(in_superset.size());
    for (const auto position : in_superset)
        hits.push_back(mapping.int_mapping[static_cast<std::size_t>(position - 1)]);
    std::vector<std::int32_t> distinct = hits;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    const auto& target_set = s.sets.At(target);
    if (!target_set.elements) {
        // Without the target's element names the image set cannot be named element by element.
        s.Line("   The elements of set " + target_set.name + " are unknown.");
        s.Line("   Above set will not be remapped.");
        return har::Status::ok();
    }
    ElementList image;
    for (const auto position : distinct)
        image.push_back((*target_set.elements)[static_cast<std::size_t>(position - 1)]);

    auto image_set = ImageSet(s, x, target, image);
    if (!image_set) return std::move(image_set).status();
    std::vector<std::int32_t> positions;
    positions.reserve(hits.size());
    for (const auto hit : hits)
        positions.push_back(static_cast<std::int32_t>(
                                std::lower_bound(distinct.begin(), distinct.end(), hit) - distinct.begin()) +
                            1);

    auto implied = CreateMap("MAP" + s.sets.At(x).name, x, *image_set, s.sets, std::move(positions));
    if (!implied) return std::move(implied).status();
    implied->used = true;
    s.Line("   Created new " + MappingDisplayText(&*implied, s.sets));
    auto added = AddToMapStore(s.maps, s.sets, std::move(*implied));
    if (!added) return std::move(added).status();
    if (!added->added) return har::Status::error("Expected mapping to be new");
    s.sets.At(x).mapping_position = added->position;
    return har::Status::ok();
}

} // namespace

har::Status AddImpliedMappings(Session& s) {
    for (std::int32_t x = 1; x <= s.old_set_count; ++x) {
        if (s.sets.At(x).mapping_position != 0) continue;
        if (auto st = ImplyMapping(s, x); !st) return st;
    }
    return har::Status::ok();
}

} // namespace combar
