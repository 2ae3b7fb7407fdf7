#pragma once
// A small, deliberately naive builder of HAR files for tests. It shares no code with harlib's writer:
// every byte is laid out here by hand, so a fault common to the library's reader and writer cannot hide.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hartest {

using Bytes = std::vector<std::uint8_t>;

// The data bytes of one record, appended field by field in little-endian order.
class Rec {
  public:
    Rec& raw(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Rec& blanks(std::size_t count = 4) {
        // One byte at a time: GCC 12 at -O3 takes vector's fill-insert into an empty vector for a null copy.
        for (std::size_t i = 0; i < count; ++i)
            bytes_.push_back(std::uint8_t{' '});
        return *this;
    }
    // `text` cut or blank-padded to `width` bytes.
    Rec& str(std::string_view text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            bytes_.push_back(i < text.size() ? std::uint8_t(text[i]) : ' ');
        return *this;
    }
    Rec& i32(std::int32_t value) { return le(std::uint32_t(value), 4); }
    Rec& i32s(std::initializer_list<std::int32_t> values) {
        for (auto v : values)
            i32(v);
        return *this;
    }
    Rec& i64(std::int64_t value) { return le(std::uint64_t(value), 8); }
    Rec& f32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return le(bits, 4);
    }
    Rec& f32bits(std::uint32_t bits) { return le(bits, 4); }
    Rec& f64(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return le(bits, 8);
    }
    Rec& u8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Rec& le(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_.push_back(std::uint8_t(value >> (8 * i)));
        return *this;
    }
    Bytes bytes_;
};

// Old Lahey length marker of `value`: low 6 bits over a 2-bit extra-byte count, then the rest LE.
inline Bytes LaheyMarker(std::uint32_t value) {
    int extra = 0;
    while (extra < 3 && (value / 64) >= (std::uint64_t{1} << (8 * extra)))
        ++extra;
    Bytes out{std::uint8_t(((value % 64) << 2) | std::uint32_t(extra))};
    for (int i = 0; i < extra; ++i)
        out.push_back(std::uint8_t((value / 64) >> (8 * i)));
    return out;
}

// A whole record file: a list of records framed in one flavour.
class File {
  public:
    explicit File(bool fujitsu) : fujitsu_(fujitsu) {}
    File& add(const Rec& rec) { return add(rec.bytes()); }
    File& add(const Bytes& data) {
        records_.push_back(data);
        return *this;
    }
    // The sizes of bytes() cut after each whole record: the places where a file may end.
    std::vector<std::size_t> RecordEnds() const {
        File prefix(fujitsu_);
        std::vector<std::size_t> ends;
        for (const auto& data : records_) {
            prefix.add(data);
            ends.push_back(prefix.bytes().size());
        }
        return ends;
    }
    Bytes bytes() const {
        Bytes out;
        if (!fujitsu_) out.push_back(0xFD);
        for (const auto& data : records_) {
            const auto len = std::uint32_t(data.size());
            if (fujitsu_) {
                Append(out, Le32(len));
                Append(out, data);
                Append(out, Le32(len));
            } else {
                const Bytes lead = LaheyMarker(len);
                Append(out, lead);
                Append(out, data);
                Bytes trail = LaheyMarker(len + std::uint32_t(lead.size()));
                out.insert(out.end(), trail.rbegin(), trail.rend());
            }
        }
        return out;
    }
    void write(const std::filesystem::path& path) const {
        const Bytes data = bytes();
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }

    // --- header building blocks, laid out as the HAR format has them ---
    File& name(std::string_view header) { return add(Rec().str(header, 4)); }
    File& desc(std::string_view type, std::string_view storage, std::string_view long_name,
               std::initializer_list<std::int32_t> ints) {
        Rec r;
        r.blanks().str(type, 2).str(storage, 4).str(long_name, 70);
        for (auto v : ints)
            r.i32(v);
        return add(r);
    }
    // A string array in one record.
    File& strings(const std::vector<std::string>& items, std::size_t width) {
        Rec r;
        r.blanks().i32s({1, std::int32_t(items.size()), std::int32_t(items.size())});
        for (const auto& s : items)
            r.str(s, width);
        return add(r);
    }
    File& header1C(std::string_view header, std::string_view long_name, const std::vector<std::string>& items,
                   std::int32_t width) {
        name(header).desc("1C", "FULL", long_name, {2, std::int32_t(items.size()), width});
        return strings(items, std::size_t(width));
    }
    // A 2I header in one block record.
    File& header2I(std::string_view header, std::int32_t dim1, std::int32_t dim2,
                   const std::vector<std::int32_t>& values) {
        name(header).desc("2I", "FULL", "ints", {2, dim1, dim2});
        Rec r;
        r.blanks().i32s({1, dim1, dim2, 1, dim1, 1, dim2});
        for (auto v : values)
            r.i32(v);
        return add(r);
    }
    // An RL header stored FULL in one block; `sizes` are dimensions 1..n.
    File& headerRLFull(std::string_view header, const std::vector<std::int32_t>& sizes,
                       const std::vector<float>& values, std::string_view type = "RL") {
        std::int32_t d[7] = {1, 1, 1, 1, 1, 1, 1};
        for (std::size_t k = 0; k < sizes.size(); ++k)
            d[k] = sizes[k];
        name(header).desc(type, "FULL", "real array", {7, d[0], d[1], d[2], d[3], d[4], d[5], d[6]});
        add(Rec().blanks().i32s({3, 7, d[0], d[1], d[2], d[3], d[4], d[5], d[6]}));
        add(Rec().blanks().i32s({2, 1, d[0], 1, d[1], 1, d[2], 1, d[3], 1, d[4], 1, d[5], 1, d[6]}));
        Rec data;
        data.blanks().i32(1);
        for (float v : values)
            data.f32(v);
        return add(data);
    }

    // An RL header stored FULL in one block, with the description's long name "real array".
    File& headRL(std::string_view header, const std::vector<std::int32_t>& sizes,
                 const std::vector<float>& values) {
        return headerRLFull(header, sizes, values);
    }

    std::size_t size() const { return records_.size(); }

  private:
    static Bytes Le32(std::uint32_t v) {
        return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    }
    static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

    bool fujitsu_;
    std::vector<Bytes> records_;
};

// Splits a framed file back into its records' data, trusting the framing (test-side parser for checking
// what the library wrote). Returns false on any inconsistency.
inline bool SplitRecords(const Bytes& file, bool& fujitsu, std::vector<Bytes>& records) {
    records.clear();
    std::size_t pos = 0;
    fujitsu = !(file.size() > 0 && file[0] == 0xFD);
    if (!fujitsu) pos = 1;
    while (pos < file.size()) {
        std::uint32_t len = 0;
        std::size_t trail = 0;
        if (fujitsu) {
            if (pos + 4 > file.size()) return false;
            len = std::uint32_t(file[pos]) | std::uint32_t(file[pos + 1]) << 8 |
                  std::uint32_t(file[pos + 2]) << 16 | std::uint32_t(file[pos + 3]) << 24;
            pos += 4;
            trail = 4;
        } else {
            const std::uint8_t b0 = file[pos];
            const int extra = b0 & 3;
            if (pos + 1 + std::size_t(extra) > file.size()) return false;
            len = b0 >> 2;
            for (int i = 0; i < extra; ++i)
                len += std::uint32_t(file[pos + 1 + std::size_t(i)]) << (6 + 8 * i);
            pos += 1 + std::size_t(extra);
            trail = LaheyMarker(len + 1 + std::uint32_t(extra)).size();
        }
        if (pos + len + trail > file.size()) return false;
        records.emplace_back(file.begin() + std::ptrdiff_t(pos), file.begin() + std::ptrdiff_t(pos + len));
        pos += len + trail;
    }
    return true;
}

inline std::int32_t I32At(const Bytes& rec, std::size_t offset) {
    return std::int32_t(std::uint32_t(rec.at(offset)) | std::uint32_t(rec.at(offset + 1)) << 8 |
                        std::uint32_t(rec.at(offset + 2)) << 16 | std::uint32_t(rec.at(offset + 3)) << 24);
}
inline float F32At(const Bytes& rec, std::size_t offset) {
    const std::uint32_t bits = std::uint32_t(I32At(rec, offset));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline std::string StrAt(const Bytes& rec, std::size_t offset, std::size_t width) {
    return std::string(rec.begin() + std::ptrdiff_t(offset), rec.begin() + std::ptrdiff_t(offset + width));
}

} // namespace hartest
