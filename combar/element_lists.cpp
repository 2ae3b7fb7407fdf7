/*
 * Copies between 1-based string vectors and 0-based element lists, shifting each position by one.
 */
#include "element_lists.hpp"

namespace combar {

std::optional<ElementList> ToElementList(const har::PStrVec& vector, std::int64_t count) {
    // Slot 0 is unused, so count strings need a vector of size count + 1: a count of 3 needs size
    // 4.
    if (vector.is_nil() || count < 0 || vector.size() < static_cast<std::size_t>(count) + 1)
        return std::nullopt;
    ElementList list;
    list.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 1; k <= count; ++k)
        list.push_back(vector[static_cast<std::size_t>(k)]);
    return list;
}

har::Status ToPStrVec(const ElementList& elements, har::PStrVec& vector) {
    vector.reset();
    if (auto st = har::AllocPStrVec(vector, static_cast<std::int64_t>(elements.size())); !st) return st;
    for (std::size_t k = 0; k < elements.size(); ++k)
        vector[k + 1] = elements[k];
    return har::Status::ok();
}

} // namespace combar
