#pragma once
// Filling the set store from headers, and turning a set back into a "1C" header.

#include "harlib/header_rec.hpp"
#include "set_store.hpp"

namespace combar {

// Stores the sets a header names: the dimensions of a real array (skipping single elements, unnamed
// dimensions and repeats of an earlier dimension's set), or the strings of a "1C" header whose long
// name names a set. Returns the number of sets added.
[[nodiscard]] har::Result<std::int32_t> StoreHeaderSets(SetStore& store, const har::HeaderRec* header);

// Every "1C" header of the image first, then every other header.
[[nodiscard]] har::Status StoreHARFileSets(SetStore& store, const har::HarFileRec* image);

// A new "1C" header named after the set's header name, long name "Set " + name, holding the elements.
// "The elements of set NAME are unknown." when they are.
[[nodiscard]] har::Status SetRecToHeadRec(const SetRecord& set, har::HeaderPtr& header);

// True for the real-array types whose dimensions carry set information.
[[nodiscard]] bool IsRealArrayType(std::string_view type);

} // namespace combar
