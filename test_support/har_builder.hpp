/*
 * HarBuilder appends records to a hartest::File in call order, so each public call adds one whole
 * header and the order of the calls is the file's header order. Each header starts with a 4-byte
 * name record and a description record. Real then adds the set records and either full blocks or
 * sparse records, unless no_data leaves the data records to Raw. Data and Write frame the records
 * only when they are called.
 */
#pragma once
// Builds small HAR files header by header for Combar's tests, on the record-level builder of
// har_fixture.hpp and independent of harlib's writer: headers of strings, integers and real arrays with
// set information, stored full or sparse, in 4 or 8 bytes.

#include "test_support/har_fixture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combartest {

using hartest::Bytes;
// One record's data bytes; the builder frames the records as the shared record-file builder does.
using Record = hartest::Rec;

// One dimension of a real array: its set name, its size and, when known, its elements.
struct Dim {
    std::string set;
    std::int32_t size = 0;
    std::vector<std::string> elements; // empty: elements unknown (status 'u')
};

struct RealOptions {
    bool sparse = false;
    bool eight_bytes = false;  // "DE" with 64-bit values
    int blocks = 1;            // full storage: split along the last dimension into this many blocks
    int per_sparse_record = 0; // sparse storage: entries per record (0: all in one)
    std::string coefficient = "COEF";
    std::string long_name = "real array";
    std::string type;     // empty: "RE", or "DE" with eight_bytes
    bool no_data = false; // only the name, description and set records; data records added with Raw()
};

class HarBuilder {
  public:
    explicit HarBuilder(bool fujitsu = true) : file_(fujitsu) {}

    // The description ints are 2, the item count and the width; the one data record gives 1 and
    // the count twice, then each item cut or blank-padded to width.
    HarBuilder& Strings(std::string_view name, std::string_view long_name,
                        const std::vector<std::string>& items, std::int32_t width = 12) {
        Name(name);
        Desc("1C", "FULL", long_name, {2, std::int32_t(items.size()), width});
        Record r;
        r.blanks().i32(1).i32(std::int32_t(items.size())).i32(std::int32_t(items.size()));
        for (const auto& s : items)
            r.str(s, std::size_t(width));
        return Add(r);
    }

    HarBuilder& Ints(std::string_view name, std::string_view long_name, std::int32_t dim1, std::int32_t dim2,
                     const std::vector<std::int32_t>& values) {
        Name(name);
        Desc("2I", "FULL", long_name, {2, dim1, dim2});
        Record r;
        // One block covering 1..dim1 by 1..dim2; the values go in as given.
        r.blanks().i32(1).i32(dim1).i32(dim2).i32(1).i32(dim1).i32(1).i32(dim2);
        for (auto v : values)
            r.i32(v);
        return Add(r);
    }

    // A real array with set information; values in column order (dimension 1 fastest).
    HarBuilder& Real(std::string_view name, const std::vector<Dim>& dims, const std::vector<double>& values,
                     const RealOptions& options = {}) {
        // Dimensions not given keep size 1 in the seven-entry description.
        std::int32_t d[7] = {1, 1, 1, 1, 1, 1, 1};
        for (std::size_t k = 0; k < dims.size(); ++k)
            d[k] = dims[k].size;
        Name(name);
        // An explicit type wins over eight_bytes, which only chooses between DE and RE here;
        // eight_bytes still sets the width of the values.
        const std::string type = !options.type.empty() ? options.type : options.eight_bytes ? "DE" : "RE";
        Desc(type, options.sparse ? "SPSE" : "FULL", options.long_name,
             {7, d[0], d[1], d[2], d[3], d[4], d[5], d[6]});
        SetRecords(dims, options.coefficient);
        if (options.no_data) return *this;
        if (options.sparse)
            SparseData(values, options);
        else
            FullData(d, std::int32_t(dims.size()), values, options);
        return *this;
    }

    // Any record, for malformed data.
    HarBuilder& Raw(const Record& record) { return Add(record); }

    Bytes Data() const { return file_.bytes(); }

    void Write(const std::filesystem::path& path) const { file_.write(path); }

  private:
    HarBuilder& Add(const Record& r) {
        file_.add(r);
        return *this;
    }
    void Name(std::string_view name) { Add(Record().str(name, 4)); }
    void Desc(std::string_view type, std::string_view storage, std::string_view long_name,
              std::initializer_list<std::int32_t> ints) {
        Record r;
        r.blanks().str(type, 2).str(storage, 4).str(long_name, 70);
        for (auto v : ints)
            r.i32(v);
        Add(r);
    }

    // Only the first dimension of each set with known elements gets an element record: for dims
    // (REG k, REG k, COM u), written is {0}, so the count is 1 and one record of REG's elements
    // follows.
    void SetRecords(const std::vector<Dim>& dims, const std::string& coefficient) {
        std::vector<std::size_t> written;
        for (std::size_t k = 0; k < dims.size(); ++k) {
            if (dims[k].elements.empty()) continue;
            bool repeat = false;
            for (auto j : written)
                repeat = repeat || dims[j].set == dims[k].set;
            if (!repeat) written.push_back(k);
        }
        Record r;
        // Layout: element-record count, -1, dimension count, coefficient in 12 bytes, -1, then all
        // 12-byte set names, all status bytes 'k' or 'u', all sizes, and a closing 0.
        r.blanks()
            .i32(std::int32_t(written.size()))
            .i32(-1)
            .i32(std::int32_t(dims.size()))
            .str(coefficient, 12)
            .i32(-1);
        for (const auto& dim : dims)
            r.str(dim.set, 12);
        for (const auto& dim : dims)
            r.u8(dim.elements.empty() ? 'u' : 'k');
        for (const auto& dim : dims)
            r.i32(dim.size);
        r.i32(0);
        Add(r);
        for (auto k : written) {
            Record e;
            e.blanks().i32(1).i32(dims[k].size).i32(dims[k].size);
            for (const auto& name : dims[k].elements)
                e.str(name, 12);
            Add(e);
        }
    }

    // Four-byte values are narrowed from double to float.
    void Value(Record& r, double v, bool eight) { eight ? r.f64(v) : r.f32(float(v)); }

    // Records are numbered down to 1. For sizes 2 by 5 and blocks 2, inner is 2 and the dimension
    // record gets 5. Block one has bounds record 4 for 1..2 and data record 3 with values 0..3.
    // Block two has record 2 for 3..5 and record 1 with values 4..9.
    void FullData(const std::int32_t (&d)[7], std::int32_t ndim, const std::vector<double>& values,
                  const RealOptions& options) {
        // With no dimensions, dimension 1 serves as the last.
        const std::size_t last = std::size_t(ndim > 0 ? ndim - 1 : 0);
        const std::int32_t outer = d[last];
        // Clamped to 1..outer, so each block holds at least one slice; an outer of 0 still gives
        // one block.
        const int blocks = std::max(1, std::min(options.blocks, int(outer)));
        std::int64_t inner = 1;
        for (std::size_t k = 0; k < last; ++k)
            inner *= d[k];
        int krec = 2 * blocks + 1;
        Record dimrec;
        dimrec.blanks().i32(krec--).i32(7);
        for (auto v : d)
            dimrec.i32(v);
        Add(dimrec);
        std::int32_t start = 1;
        for (int b = 0; b < blocks; ++b) {
            // The last block also takes the remainder of outer / blocks.
            const std::int32_t end = (b == blocks - 1) ? outer : start + outer / blocks - 1;
            Record bounds;
            bounds.blanks().i32(krec--);
            for (std::size_t k = 0; k < 7; ++k) {
                if (k == last)
                    bounds.i32(start).i32(end);
                else
                    bounds.i32(1).i32(d[k]);
            }
            Add(bounds);
            Record data;
            data.blanks().i32(krec--);
            // Column order makes each block a contiguous run of values.
            for (std::int64_t i = (start - 1) * inner; i < end * inner; ++i)
                Value(data, values[std::size_t(i)], options.eight_bytes);
            Add(data);
            start = end + 1;
        }
    }

    // Offsets are the 1-based positions of the non-zero values: {0, 3, 0, 5} gives offsets {2, 4}.
    // The count record holds nnz, 4, the value width 4 or 8, and 80 blanks.
    void SparseData(const std::vector<double>& values, const RealOptions& options) {
        std::vector<std::int32_t> offsets;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] != 0) offsets.push_back(std::int32_t(i + 1));
        const auto nnz = std::int32_t(offsets.size());
        Record count;
        count.blanks().i32(nnz).i32(4).i32(options.eight_bytes ? 8 : 4).str("", 80);
        Add(count);
        // At least 1, so the record count below never divides by zero when all values are zero.
        const std::size_t per = options.per_sparse_record > 0 ? std::size_t(options.per_sparse_record)
                                                              : std::max<std::size_t>(offsets.size(), 1);
        std::int32_t records = std::int32_t((offsets.size() + per - 1) / per);
        // Even with no non-zero values, one record holding no entries is written.
        if (records == 0) records = 1;
        std::size_t at = 0;
        // Records count down to 1; 5 entries at 2 per record give records 3, 2 and 1, holding 2, 2
        // and 1 entries.
        for (std::int32_t krec = records; krec >= 1; --krec) {
            const std::size_t here = std::min(per, offsets.size() - at);
            Record r;
            r.blanks().i32(krec).i32(nnz).i32(std::int32_t(here));
            for (std::size_t i = 0; i < here; ++i)
                r.i32(offsets[at + i]);
            for (std::size_t i = 0; i < here; ++i)
                Value(r, values[std::size_t(offsets[at + i] - 1)], options.eight_bytes);
            Add(r);
            at += here;
        }
    }

    hartest::File file_;
};

} // namespace combartest
