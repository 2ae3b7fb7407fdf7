#pragma once
// Test-side writer of V3-layout headers. The library only reads this layout, so every V3 fixture comes
// from here. Each record is laid out by hand from the format description; nothing is shared with harlib.
#include "test_support/har_fixture.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hartest {

// The five string widths a V3 header announces, in the order its widths record holds them.
struct V3Widths {
    std::int32_t header = 12;
    std::int32_t long_name = 70;
    std::int32_t set_name = 12;
    std::int32_t element = 12;
    std::int32_t coefficient = 12;
};

// One dimension of the set information of an "re", "de" or "ie" header.
struct V3Dim {
    std::string set;
    char status = 'k';                 // 'k', 'e', 'u' or 'n'
    std::vector<std::string> elements; // 'k': the set's element names
    std::string element;               // 'e': the single element's name
    std::int64_t size = 0;             // 'e': the element's position; otherwise taken from the sizes
};

struct V3Header {
    std::string name;        // also written into the 4-byte name record
    std::string type = "rl"; // "rl", "dl", "re", "de", "il", "ie", "cl", "ce" (or anything, for refusals)
    std::string storage = "FULL";
    std::string long_name = "v3 array";
    std::vector<std::int64_t> sizes;
    V3Widths widths;

    std::string coefficient; // set information, written for "?e" types
    std::vector<V3Dim> dims;
    std::int32_t sets_to_read = -1; // -1: counted from `dims`

    std::vector<double> values;        // "r"/"d" types; "i" types write them as 32-bit integers
    std::size_t values_per_record = 0; // 0: all values in one record
};

// Positions of the fixed records of a V3 header in the list V3Records returns.
enum V3Record : std::size_t {
    kV3Name = 0,
    kV3Desc,
    kV3Widths,
    kV3Flags,
    kV3Count,
    kV3Skipped,
    kV3HeaderName,
    kV3Type,
    kV3LongName,
    kV3Trailer,
    kV3FirstAfterHead, // set information ("?e" types) or the data
};

// A record body starting with the 4 blanks every data record begins with.
inline Rec Body() {
    Rec r;
    r.raw("    ");
    return r;
}

namespace v3detail {

inline std::int64_t Product(const std::vector<std::int64_t>& sizes) {
    std::int64_t n = 1;
    for (auto s : sizes)
        n *= s;
    return n;
}

// The three records of a V3 array start: the 4-byte marker, the size list.
inline void ArrayStart(std::vector<Bytes>& out, const std::vector<std::int64_t>& sizes) {
    out.push_back(Body().i32(0).bytes());
    Rec shape;
    shape.raw("    ").i64(0).i32(std::int32_t(sizes.size()));
    for (auto s : sizes)
        shape.i64(s);
    out.push_back(shape.bytes());
}

inline void StringArray(std::vector<Bytes>& out, const std::vector<std::string>& items, std::int32_t width) {
    ArrayStart(out, {std::int64_t(items.size())});
    Rec r;
    r.raw("    ").i64(1).i64(std::int64_t(items.size()) * width).i64(0);
    for (const auto& s : items)
        r.str(s, std::size_t(width));
    out.push_back(r.bytes());
}

} // namespace v3detail

// All records of one V3 header, name record first, unframed. Tests may replace single records before
// adding them to a File to build malformed input.
inline std::vector<Bytes> V3Records(const V3Header& h) {
    std::vector<Bytes> out;
    out.push_back(Rec().str(h.name, 4).bytes());

    Rec desc;
    desc.raw("    ").str("03", 2).str(h.storage, 4).str(h.long_name, 70).i32(std::int32_t(h.sizes.size()));
    for (auto s : h.sizes)
        desc.i32(std::int32_t(s));
    out.push_back(desc.bytes());

    const V3Widths& w = h.widths;
    out.push_back(Body().i32s({5, w.header, w.long_name, w.set_name, w.element, w.coefficient}).bytes());
    out.push_back(Body().i32(-1).i32(3).i32(0).i64(0).bytes());
    out.push_back(Body().i32s({1, 0}).bytes());
    out.push_back(Body().i32s({7, 7, 7}).bytes());
    out.push_back(Body().str(h.name, std::size_t(w.header)).bytes());

    Rec type;
    type.raw("    ").str(h.type, 2).str(h.storage, 4).i32(std::int32_t(h.sizes.size()));
    for (auto s : h.sizes)
        type.i64(s);
    out.push_back(type.bytes());

    out.push_back(Body().str(h.long_name, std::size_t(w.long_name)).bytes());
    out.push_back(Body().i32(0).bytes());

    if (h.type.size() == 2 && h.type[1] == 'e') {
        std::int32_t sets = 0, named = 0;
        std::vector<std::string> seen;
        for (const auto& d : h.dims) {
            if (d.status == 'e') ++named;
            if (d.status != 'k') continue;
            bool repeat = false;
            for (const auto& s : seen)
                repeat = repeat || s == d.set;
            if (!repeat) {
                ++sets;
                seen.push_back(d.set);
            }
        }
        Rec info;
        info.raw("    ")
            .i32(h.sets_to_read >= 0 ? h.sets_to_read : sets)
            .i32(-1)
            .i32(std::int32_t(h.dims.size()))
            .str(h.coefficient, std::size_t(w.coefficient))
            .i32(-1);
        for (const auto& d : h.dims)
            info.str(d.set, std::size_t(w.set_name));
        for (const auto& d : h.dims)
            info.u8(std::uint8_t(d.status));
        for (std::size_t j = 0; j < h.dims.size(); ++j) {
            const auto& d = h.dims[j];
            info.i64(d.status == 'e' ? d.size : (j < h.sizes.size() ? h.sizes[j] : 1));
        }
        info.i32(named);
        for (const auto& d : h.dims)
            if (d.status == 'e') info.str(d.element, std::size_t(w.element));
        out.push_back(info.bytes());

        seen.clear();
        for (const auto& d : h.dims) {
            if (d.status != 'k') continue;
            bool repeat = false;
            for (const auto& s : seen)
                repeat = repeat || s == d.set;
            if (repeat) continue;
            seen.push_back(d.set);
            v3detail::StringArray(out, d.elements, w.element);
        }
    }

    v3detail::ArrayStart(out, h.sizes);
    const char kind = h.type.empty() ? 'r' : h.type[0];
    const std::size_t per =
        h.values_per_record ? h.values_per_record : std::max<std::size_t>(h.values.size(), 1);
    std::size_t done = 0;
    do {
        const std::size_t here = std::min(per, h.values.size() - done);
        const bool last = done + here >= h.values.size();
        Rec r;
        r.raw("    ").i64(last ? 1 : 0).i64(std::int64_t(here)).i64(0);
        for (std::size_t i = done; i < done + here; ++i) {
            if (kind == 'i')
                r.i32(std::int32_t(h.values[i]));
            else if (kind == 'd')
                r.f64(h.values[i]);
            else
                r.f32(float(h.values[i]));
        }
        out.push_back(r.bytes());
        done += here;
    } while (done < h.values.size());
    return out;
}

inline File& AddRecords(File& file, const std::vector<Bytes>& records) {
    for (const auto& r : records)
        file.add(r);
    return file;
}

inline File& AddV3(File& file, const V3Header& h) {
    return AddRecords(file, V3Records(h));
}

} // namespace hartest
