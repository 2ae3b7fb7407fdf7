/*
 * Fills a SetStore from HAR headers and builds "1C" headers back from stored sets.
 * StoreHARFileSets walks an image in two passes and hands each header to StoreHeaderSets. That
 * function sends real arrays to StoreRealArraySets, which stores one set per named dimension, and
 * sends "1C" headers through ParseSetDescription. Both paths end in AddToSetStore, which keeps the
 * first record stored under a key, so the order of the passes matters. SetRecToHeadRec goes the
 * other way and needs a set whose elements are known.
 */
#include "set_headers.hpp"

#include "element_lists.hpp"
#include "harlib/header_name.hpp"
#include "set_description.hpp"

namespace combar {

bool IsRealArrayType(std::string_view type) {
    return type == "RE" || type == "DE";
}

namespace {

har::Result<std::int32_t> StoreRealArraySets(SetStore& store, const har::HeaderRec& header) {
    std::int32_t added = 0;
    // At most seven dimensions are read even if acdim claims more. Dimension i keeps its set name
    // and elements at slot 8 - i (dimension 1 at slot 7), while its element status is indexed by i
    // itself.
    const int dims = std::min(header.RE.acdim, 7);
    for (int i = 1; i <= dims; ++i) {
        const auto slot = static_cast<std::size_t>(8 - i);
        const auto size = header.DimSize(i);
        const char status = header.RE.RDelst[static_cast<std::size_t>(i)];
        const std::string& name = header.SetNames[slot];
        if (size <= 0 || status == 'e' || name.empty()) continue;
        bool repeat = false;
        // An earlier dimension not marked 'e' with the same set name makes this one a repeat, so
        // an array REG x REG calls AddToSetStore only once.
        for (int j = 1; j < i && !repeat; ++j)
            repeat = header.RE.RDelst[static_cast<std::size_t>(j)] != 'e' &&
                     header.SetNames[static_cast<std::size_t>(8 - j)] == name;
        if (repeat) continue;
        const auto elements = ToElementList(header.SetElements[slot], size);
        // Without a usable element list the set is stored by name and size only. A set refused for
        // bad element names comes back with added false and is simply not counted.
        auto result = AddToSetStore(store, name, elements ? &*elements : nullptr, header.Name, size);
        if (!result) return std::move(result).status();
        if (result->added) ++added;
    }
    return added;
}

} // namespace

har::Result<std::int32_t> StoreHeaderSets(SetStore& store, const har::HeaderRec* header) {
    if (header == nullptr) return 0;
    har::Result<std::int32_t> result = 0;
    if (IsRealArrayType(header->HeadType)) {
        result = StoreRealArraySets(store, *header);
    } else if (header->HeadType == "1C" && header->LenString <= 12 && header->NumStrings >= 0) {
        // Only "1C" headers whose strings are at most 12 characters long reach this branch. The
        // blank-padded 4-character name goes into the generated set name when the description has
        // no usable word.
        std::string header_name = header->Name; // 4 characters, blank-padded, as in the file
        header_name.resize(4, ' ');
        const auto name = ParseSetDescription(header->LongName, header->NumStrings, header_name);
        // A description whose first word is "mapping" describes a mapping, not a set, so nothing
        // is stored and 0 is returned.
        if (!name) return 0;
        const auto elements = ToElementList(header->StringRec, header->NumStrings);
        auto added =
            AddToSetStore(store, *name, elements ? &*elements : nullptr, header->Name, header->NumStrings);
        if (!added) return std::move(added).status().tag("StoreHeaderSets");
        return added->added ? 1 : 0;
    }
    if (!result) return std::move(result).tag("StoreHeaderSets");
    return result;
}

har::Status StoreHARFileSets(SetStore& store, const har::HarFileRec* image) {
    if (image == nullptr) return har::Status::ok();
    // All "1C" headers are taken first. Because the first record under a key is kept, a set listed
    // in a "1C" header wins over a dimension set with the same name and size.
    for (const bool strings_pass : {true, false}) {
        for (const auto& header : image->Headers) {
            if (!header || (header->HeadType == "1C") != strings_pass) continue;
            if (auto st = StoreHeaderSets(store, header.get()); !st)
                return std::move(st).status().tag("StoreHARFileSets");
        }
    }
    return har::Status::ok();
}

har::Status SetRecToHeadRec(const SetRecord& set, har::HeaderPtr& header) {
    // The caller must pass an empty pointer. It is filled only after the header has been
    // completed, so it stays null on any failure.
    if (header) return har::Status::error("Expected Nil Pointer").tag("SetRecToHeadRec");
    if (!set.elements)
        return har::Status::error("The elements of set " + set.name + " are unknown.").tag("SetRecToHeadRec");
    auto made = std::make_unique<har::HeaderRec>();
    made->Name = har::NormHeaderName(set.header_name);
    made->HeadType = "1C";
    made->FileType = "1C";
    made->StoreMethod = "FULL";
    made->LongName = "Set " + set.name;
    made->NumStrings = set.num_elements;
    // The string length is the longest element, or 12 when no length was recorded.
    made->LenString = set.longest_element < 1 ? 12 : set.longest_element;
    if (auto st = ToPStrVec(*set.elements, made->StringRec); !st) return std::move(st).tag("SetRecToHeadRec");
    if (auto st = har::CompleteHeaderRecord(made.get()); !st) return std::move(st).tag("SetRecToHeadRec");
    header = std::move(made);
    return har::Status::ok();
}

} // namespace combar
