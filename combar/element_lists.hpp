#pragma once
// Conversions between the library's string vectors (strings 1..n, slot 0 unused) and element lists.

#include "harlib/vectors.hpp"
#include "set_store.hpp"

namespace combar {

// Strings 1..count of a vector; nothing when the vector is nil or holds fewer.
[[nodiscard]] std::optional<ElementList> ToElementList(const har::PStrVec& vector, std::int64_t count);

// A new string vector holding the list at positions 1..n.
[[nodiscard]] har::Status ToPStrVec(const ElementList& elements, har::PStrVec& vector);

} // namespace combar
