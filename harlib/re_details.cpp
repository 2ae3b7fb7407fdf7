/*
 * Reads the set and element record of "RE" and "DE" headers, together with the string records that
 * list set elements, into header.RE, SetElements and SetNames. GetREData first runs GetOrgREData,
 * which parses the record through the bounds-checked FieldReader and then reads or copies the
 * element list of each known set. It then runs TransferREData, which moves the set names into the
 * header's slots. The RE arrays are indexed by dimension 1..7, the header's arrays by slot 8 -
 * dimension. ValidREDetails checks a filled header, and StoreSetDetails2 sets one dimension's set
 * directly.
 */
#include "harlib/re_details.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_read_v3.hpp"

#include <algorithm>
#include <vector>

namespace har {
namespace {

// Drops every trailing byte up to 32, so spaces, NULs and other control characters all go.
std::string TrimTrailingControl(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(0, end));
}

// Folds ASCII letters only; texts of different lengths never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        return up(x) == up(y);
    });
}

// Fields of the set-and-element record, read with bounds checks: the record must hold everything its
// counts announce.
class FieldReader {
  public:
    explicit FieldReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::int32_t i32() {
        if (!take(4)) return 0;
        return LoadI32LE(bytes_.data() + pos_ - 4);
    }
    std::int64_t i64() {
        if (!take(8)) return 0;
        return LoadI64LE(bytes_.data() + pos_ - 8);
    }
    // A negative width fails the reader instead of being cast to a huge size.
    std::string text(std::int64_t width) {
        if (width < 0 || !take(std::size_t(width))) return {};
        return std::string(AsText(bytes_.subspan(pos_ - std::size_t(width), std::size_t(width))));
    }

  private:
    // Once a read fails, every later read fails too and returns 0 or an empty text, so parsing can
    // run on and check ok() once. Comparing n with size - pos cannot overflow because pos never
    // passes size.
    bool take(std::size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

constexpr std::int32_t MaxAcdim = 15;

} // namespace

// Trailing spaces go first, then every character except digits, ASCII letters, '@' and '_', so
// "my-set 1  " gives "myset1".
std::string CleanSetName(std::string_view raw) {
    std::size_t end = raw.size();
    while (end > 0 && raw[end - 1] == ' ')
        --end;
    std::string out;
    for (char c : raw.substr(0, end)) {
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          c == '@' || c == '_';
        if (keep) out += c;
    }
    return out;
}

Status GetHarStrings(RecordFile& file, PStrVec& strings, std::int64_t count, std::int64_t length, bool v3,
                     bool IsFujitsu) {
    // V3 files have their own string reader; the checks below apply to the older layout.
    if (v3) return GetHarStringsV3(file, strings, count, std::int32_t(length), IsFujitsu);
    if (!strings.is_nil()) return Status::error("Expected Nil Pointer").tag("GetHarStrings");
    if (count < 0 || length <= 0)
        return Status::error("Bad string array size: " + std::to_string(count) + " strings length " +
                             std::to_string(length))
            .tag("GetHarStrings");
    // The total size is checked against MaxHarBuf and then against the file before the vector is
    // allocated.
    if (count * length > MaxHarBuf)
        return Status::error("Cannot read " + std::to_string(count) + " strings length " +
                             std::to_string(length) + " (total size " + std::to_string(count * length) +
                             ") since buffer size MaxHarBuf is set to just " + std::to_string(MaxHarBuf))
            .tag("GetHarStrings");
    if (auto st = CheckRemainingBytes(file, count * length); !st) return std::move(st).tag("GetHarStrings");
    if (auto st = AllocPStrVec(strings, count); !st) return std::move(st).tag("GetHarStrings");
    std::int64_t done = 0;
    // Any failure after allocation releases the strings, so the caller gets back a nil vector.
    auto fail = [&](Status st) {
        strings.reset();
        return std::move(st).tag("GetHarStrings");
    };
    for (;;) {
        auto rec = GetRecBuf(file, 12, length, IsFujitsu);
        if (!rec) return fail(std::move(rec).status());
        // Each record opens with three integers: 1 on the last record, the total count, and the
        // number of strings in this record. A count of 5 spread over records of 3 and then 2
        // (flagged last) fills positions 1..5.
        const std::int32_t last_flag = LoadI32LE(rec->ints.data());
        const std::int32_t total = LoadI32LE(rec->ints.data() + 4);
        const std::int32_t here = LoadI32LE(rec->ints.data() + 8);
        if (total != count)
            return fail(Status::error("Expected " + std::to_string(count) + " strings in record, but found " +
                                      std::to_string(total)));
        if (rec->count != here) return fail(Status::error("1C record wrong length"));
        // Stops a record from writing past the allocated vector.
        if (here > count - done) return fail(Status::error("Too many strings in 1C record"));
        // At most 255 bytes of each string are kept, however long the strings in the records are.
        const std::size_t keep = std::size_t(std::min<std::int64_t>(length, 255));
        for (std::int32_t i = 0; i < here; ++i) {
            const auto bytes = rec->elements.subspan(std::size_t(i) * std::size_t(length), keep);
            // Strings go to positions 1..count.
            strings[std::size_t(done + i + 1)] = TrimTrailingControl(AsText(bytes));
        }
        done += here;
        if (last_flag == 1) {
            if (done != count) return fail(Status::error("Too few strings in 1C record"));
            return Status::ok();
        }
    }
}

Status GetOrgREData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    const bool v3 = header.IsV3;
    const V3Limits widths = v3 ? header.V3Lims : V3Limits{};
    // The whole record is taken as bytes and parsed field by field below.
    auto rec = GetRecBuf(file, 0, 1, IsFujitsu);
    if (!rec) return std::move(rec).status().tag("GetOrgREData");

    FieldReader in(rec->elements);
    // Field order is: sets to read, acdmkn, acdim, coefficient name, stknow, then acdim set names,
    // acdim status letters and acdim sizes (8 bytes each in V3, 4 otherwise), then neltrd and
    // neltrd element names. Name widths come from V3Lims in V3 and from the V3Limits defaults
    // otherwise.
    const std::int32_t sets_to_read = in.i32();
    const bool acdmkn = in.i32() != 0;
    const std::int32_t acdim = in.i32();
    // Checked only while the reader is ok, so a record that ran short is reported once, after
    // parsing.
    if (in.ok() && acdim < 0)
        return Status::error("AcDim too small=" + std::to_string(acdim) + " but min is 0")
            .tag("GetOrgREData");
    if (in.ok() && acdim > MaxAcdim)
        return Status::error("AcDim too large=" + std::to_string(acdim) + " but max is " +
                             std::to_string(MaxAcdim))
            .tag("GetOrgREData");
    const std::string coef = CleanSetName(in.text(widths.coefficient_name));
    const bool stknow = in.i32() != 0;
    std::vector<std::string> set_names;
    std::vector<char> status;
    std::vector<std::int64_t> sizes;
    for (std::int32_t j = 0; in.ok() && j < acdim; ++j)
        set_names.push_back(CleanSetName(in.text(widths.set_name)));
    for (std::int32_t j = 0; in.ok() && j < acdim; ++j) {
        const std::string letter = in.text(1);
        status.push_back(letter.empty() ? ' ' : letter[0]);
    }
    for (std::int32_t j = 0; in.ok() && j < acdim; ++j)
        sizes.push_back(v3 ? in.i64() : in.i32());
    const std::int32_t neltrd = in.i32();
    std::vector<std::string> element_names;
    if (in.ok() && neltrd < 0) return Status::error("NEltrd<0").tag("GetOrgREData");
    for (std::int32_t j = 0; in.ok() && j < neltrd; ++j)
        element_names.push_back(CleanSetName(in.text(widths.set_element)));
    if (!in.ok()) return Status::error("Set and element record too short").tag("GetOrgREData");

    // header.RE is replaced only after the whole record has parsed.
    REDetails& re = header.RE;
    re = REDetails{};
    re.acdim = acdim;
    re.acdmkn = acdmkn;
    re.stknow = stknow;
    re.CoefName = coef;
    re.NEltrd = neltrd;
    // Only the first seven dimensions fit the V1 arrays, and their sizes are narrowed to 32 bits
    // there.
    const int v1_dims = std::min(acdim, 7);
    for (int j = 1; j <= v1_dims; ++j) {
        re.StName[std::size_t(j)] = set_names[std::size_t(j - 1)];
        re.RDelst[std::size_t(j)] = status[std::size_t(j - 1)];
        re.elno[std::size_t(j)] = std::int32_t(sizes[std::size_t(j - 1)]);
    }
    for (int m = 1; m <= std::min(neltrd, 7); ++m)
        re.eltnam[std::size_t(m)] = element_names[std::size_t(m - 1)];

    // Sizes of the dimensions' sets as the description (or the V3 type record) gives them.
    auto dimension_size = [&](int j) -> std::int64_t {
        return v3 ? header.V3Info.V3SizeArrayI8[j] : std::int64_t(header.Dims[std::size_t(8 - j)]);
    };
    int sets_read = 0;
    int elements_seen = 0;
    // A 'k' set gets its element list, read from the file or copied from an earlier dimension with
    // the same set name. A 'u' set gets nothing, an 'n' is turned into 'u', and an 'e' gets a
    // one-element list holding the next element name.
    for (int j = 1; j <= v1_dims; ++j) {
        char& letter = re.RDelst[std::size_t(j)];
        PStrVec& slot_vector = header.SetElements[std::size_t(8 - j)];
        // GetHarStrings requires a nil vector, and a dimension that gets no list must not keep an
        // older one.
        slot_vector.reset();
        if (letter == 'k') {
            int earlier = 0;
            for (int m = 1; m < j && earlier == 0; ++m)
                if (re.RDelst[std::size_t(m)] == 'k' &&
                    re.StName[std::size_t(m)] == re.StName[std::size_t(j)])
                    earlier = m;
            if (earlier != 0) {
                const PStrVec& source = header.SetElements[std::size_t(8 - earlier)];
                // The count is size - 1 because position 0 holds no element.
                auto dupe = DupePStrVec(source, slot_vector, std::int64_t(source.size()) - 1);
                if (!dupe) return std::move(dupe).status().tag("GetOrgREData");
            } else {
                ++sets_read;
                if (auto st = GetHarStrings(file, slot_vector, dimension_size(j), widths.set_element, v3,
                                            IsFujitsu);
                    !st)
                    return std::move(st).tag("GetOrgREData");
            }
            // A set name repeated with another size fails, for example set REG sized 10 in one
            // dimension and 12 in another.
            for (int m = 1; m < j; ++m)
                if (re.RDelst[std::size_t(m)] == 'k' &&
                    re.StName[std::size_t(m)] == re.StName[std::size_t(j)] &&
                    dimension_size(m) != dimension_size(j))
                    return Status::error("Set " + re.StName[std::size_t(j)] +
                                         " has 2 different sizes in same header. ")
                        .tag("GetOrgREData");
        } else if (letter == 'u') {
        } else if (letter == 'n') {
            letter = 'u';
        } else if (letter == 'e') {
            ++elements_seen;
            if (auto st = AllocPStrVec(slot_vector, 1); !st) return std::move(st).tag("GetOrgREData");
            // When there are more 'e' dimensions than names, the entry stays as allocated, and the
            // neltrd check after the loops then fails.
            if (elements_seen <= neltrd) slot_vector[1] = element_names[std::size_t(elements_seen - 1)];
        } else {
            return Status::error("RDelst not k, e, u or n").tag("GetOrgREData");
        }
    }
    // A V3 header may describe more dimensions than the V1 model keeps; the element names of their
    // sets still follow in the file and are passed over, so that the values are read from their place.
    for (int j = v1_dims + 1; v3 && j <= acdim; ++j) {
        const std::size_t at = std::size_t(j - 1);
        // 'e' dimensions past the seventh are still counted, so the neltrd check covers every
        // dimension.
        if (status[at] == 'e') ++elements_seen;
        if (status[at] != 'k') continue;
        // A set already named by an earlier 'k' dimension had its list read once, matching the
        // copy rule above, so nothing is read for it here.
        bool repeat = false;
        for (std::size_t m = 0; m < at; ++m)
            repeat = repeat || (status[m] == 'k' && set_names[m] == set_names[at]);
        if (repeat) continue;
        PStrVec passed_over;
        if (auto st = GetHarStrings(file, passed_over, dimension_size(j), widths.set_element, v3, IsFujitsu);
            !st)
            return std::move(st).tag("GetOrgREData");
    }
    if (elements_seen != neltrd)
        return Status::error("neltrd mismatch: J=" + std::to_string(elements_seen) +
                             ",NEltrd=" + std::to_string(neltrd))
            .tag("GetOrgREData");
    // sets_read counts only the first seven dimensions, so this check is skipped when there are
    // more.
    if (acdim <= 7 && sets_read != sets_to_read)
        return Status::error("SetsToRead mismatch").tag("GetOrgREData");
    return Status::ok();
}

void TransferREData(HeaderRec& header) {
    REDetails& re = header.RE;
    // acdim may reach 15, but only the first seven dimensions have slots.
    const int v1_dims = std::clamp(re.acdim, 0, 7);
    for (int j = 1; j <= v1_dims; ++j) {
        std::string& name = re.StName[std::size_t(j)];
        const std::string unknown = "Unk" + std::to_string(header.Dims[std::size_t(8 - j)]);
        // A 'u' name that is just "Unk" plus the size, in any case, is cleared, so size 12 with
        // the name "UNK12" leaves an empty name.
        if (re.RDelst[std::size_t(j)] == 'u' && SameIgnoringCase(name, unknown)) name.clear();
    }
    header.Dims[0] = re.acdim;
    for (int j = 1; j <= v1_dims; ++j) {
        const std::size_t slot = std::size_t(8 - j);
        header.SetNames[slot] = re.StName[std::size_t(j)];
        // For an 'e' dimension, the single element's name stands in for the set name.
        if (re.RDelst[std::size_t(j)] == 'e' && header.SetElements[slot].size() > 1)
            header.SetNames[slot] = header.SetElements[slot][1];
    }
}

Status GetREData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    if (auto st = GetOrgREData(file, header, IsFujitsu); !st) return std::move(st).tag("GetREData");
    TransferREData(header);
    return Status::ok();
}

// Checks, in order: stknow and acdmkn are set, and acdim equals Dims[0] and lies within 0..7. Each
// dimension needs a non-blank set name, and each 'e' dimension needs a positive elno and a
// non-blank element name at its running count. Letters other than e, u and k, including 'n', fail.
Status ValidREDetails(const HeaderRec* header) {
    auto fail = [](std::string message) { return Status::error(std::move(message)).tag("ValidREDetails"); };
    if (header == nullptr) return fail("Unexpected Nil Pointer");
    const REDetails& re = header->RE;
    if (!re.stknow) return fail("stknow false");
    if (!re.acdmkn) return fail("acdmkn false");
    if (re.acdim != header->Dims[0]) return fail("acdim<>OrigNDim");
    if (re.acdim < 0 || re.acdim > 7) return fail("acdim<>OrigNDim");
    int elements_seen = 0;
    for (int i = 1; i <= re.acdim; ++i) {
        if (re.StName[std::size_t(i)].find_first_not_of(' ') == std::string::npos)
            return fail("StName blank");
        const char letter = re.RDelst[std::size_t(i)];
        if (letter == 'e') {
            ++elements_seen;
            if (re.elno[std::size_t(i)] <= 0) return fail("elno<=0");
            if (elements_seen > 7 ||
                re.eltnam[std::size_t(elements_seen)].find_first_not_of(' ') == std::string::npos)
                return fail("eltnam blank");
        } else if (letter != 'k' && letter != 'u') {
            return fail("RDelst not e,u, or k");
        }
    }
    return Status::ok();
}

Status StoreSetDetails2(HeaderRec& header, int dimension, std::string_view set_name, std::int64_t count,
                        const PStrVec* elements) {
    if (dimension < 1 || dimension > 7)
        return Status::error("Bad dimension number " + std::to_string(dimension)).tag("StoreSetDetails2");
    PStrVec copy;
    if (elements != nullptr && !elements->is_nil()) {
        // Position 0 is not an element, hence size - 1.
        const std::int64_t available = std::int64_t(elements->size()) - 1;
        if (count > available)
            return Status::error("Set " + std::string(set_name) + " has only " + std::to_string(available) +
                                 " elements")
                .tag("StoreSetDetails2");
        auto dupe = DupePStrVec(*elements, copy, count);
        if (!dupe) return std::move(dupe).status().tag("StoreSetDetails2");
    }
    // Names are cut to 12 characters; dimension 2, for example, goes to slot 6.
    const std::string name(set_name.substr(0, 12));
    const std::size_t slot = std::size_t(8 - dimension);
    header.RE.StName[std::size_t(dimension)] = name;
    header.SetNames[slot] = name;
    const bool given = !copy.is_nil();
    header.SetElements[slot] = std::move(copy);
    char& letter = header.RE.RDelst[std::size_t(dimension)];
    // 'e' dimensions keep their letter. Others become 'k' with an element list or 'u' without one,
    // and a missing list also clears the slot's elements.
    if (letter != 'e') letter = given ? 'k' : 'u';
    return Status::ok();
}

} // namespace har
