// hartool to-netcdf: every header of a HAR file as a variable of a netCDF-4 file, header by header.
#include "axis_order.hpp"
#include "commands.hpp"
#include "common/windows1252.hpp"
#include "har_scan.hpp"
#include "header_layout.hpp"
#include "nc_file.hpp"
#include "netcdf_names.hpp"
#include "output_replacement.hpp"

#include <map>
#include <netcdf.h>
#include <set>
#include <tuple>

namespace hartool {
namespace {

// Values copied to netCDF order at a time: bounds the memory used beside the header's own array.
constexpr std::int64_t kSlabValues = std::int64_t{1} << 22;

// What makes two dimensions the same netCDF dimension: the same set with the same elements (or size);
// a set used twice in one header gets a second dimension.
struct DimensionKey {
    std::string set;
    std::int64_t size = 0;
    std::vector<std::string> elements;
    bool single = false; // a single element of its set
    // The number of identical keys met earlier in the same header. The second use of a set in one
    // header gets occurrence 1, and so its own dimension.
    int occurrence = 0;
    // The defaulted comparison orders keys member by member, as a std::map key needs. It also
    // provides the == that std::count uses.
    auto operator<=>(const DimensionKey&) const = default;
};

// The length is passed explicitly, so no terminating NUL is stored. Failures are tagged with the
// attribute name.
har::Status PutText(int ncid, int varid, const char* name, std::string_view text) {
    return NcStatus(nc_put_att_text(ncid, varid, name, text.size(), text.data()),
                    std::string("nc_put_att:") + name);
}

// Writes HAR headers into one open netCDF file. used_ holds every dimension and variable name
// given out, and dims_ maps each DimensionKey to its netCDF dimension. ExportNetcdf first calls
// DefineDimensions for every real header, then AddHeader or SetHistory for each header in turn.
class NetcdfExport {
  public:
    explicit NetcdfExport(int ncid) : ncid_(ncid) {}

    // The netCDF dimensions of a header, defined when first met. Defining those of every header before
    // any variable lets the sets have their own names as dimension names.
    har::Result<std::vector<int>> DefineDimensions(const std::vector<Dimension>& dims) {
        std::vector<int> dimids;
        std::vector<DimensionKey> seen;
        for (const auto& dim : dims) {
            // `single` is true only for status 'e' with exactly one element.
            DimensionKey key{dim.set, dim.size, dim.elements, dim.status == 'e' && dim.elements.size() == 1,
                             0};
            // For a header on (REG, REG), the keys get occurrences 0 and 1. DimensionFor then
            // names the dimensions after REG, the second with the suffix "_2".
            key.occurrence = int(std::count(seen.begin(), seen.end(), key));
            seen.push_back(key);
            // Returns an existing dimension when another header, or the earlier pre-pass, has
            // already defined the same key.
            auto id = DimensionFor(key);
            if (!id) return std::move(id).status();
            dimids.push_back(*id);
        }
        return dimids;
    }

    har::Status AddHeader(har::HeaderRec& header) {
        const auto dims = DimensionsOf(header);
        // After the pre-pass, real headers find all their dimensions already defined. Other header
        // types may define theirs here.
        auto defined = DefineDimensions(dims);
        if (!defined) return std::move(defined).status();
        const std::vector<int>& dimids = *defined;
        // Passing through UniqueName keeps the variable clear of the coordinate variable that
        // already carries the set's name.
        const std::string name = UniqueName(NetcdfName(TrimmedName(header.Name)));
        const nc_type type = header.HeadType == "1C"   ? NC_STRING
                             : header.HeadType == "2I" ? NC_INT
                                                       : NC_FLOAT;
        int varid = -1;
        const std::string tag = "nc_def_var:" + name;
        if (auto st = NcStatus(
                nc_def_var(ncid_, name.c_str(), type, int(dimids.size()), dimids.data(), &varid), tag);
            !st)
            return st;
        // Numeric variables get no fill values written; their data is written by PutInts or
        // PutReals just below.
        if (type != NC_STRING)
            if (auto st = NcStatus(nc_def_var_fill(ncid_, varid, NC_NOFILL, nullptr), tag); !st) return st;
        if (auto st = PutAttributes(header, dims, varid); !st) return st;
        if (header.HeadType == "1C") return PutStrings(header, varid);
        if (header.HeadType == "2I") return PutInts(header, varid);
        return PutReals(header, dims, varid);
    }

    // StringRec is indexed from 1. Its lines are joined with newlines into the global "history"
    // attribute, so "a" and "b" give "a\nb".
    har::Status SetHistory(const har::HeaderRec& history) {
        std::string text;
        for (std::int32_t i = 1; i <= history.NumStrings; ++i)
            text += (i > 1 ? "\n" : "") + history.StringRec[std::size_t(i)];
        return PutText(ncid_, NC_GLOBAL, "history", tarnex::AsUtf8(text));
    }

  private:
    // Tries candidate, then candidate_2, candidate_3 and so on until a name is free. Dimensions,
    // coordinates and variables share this one set of names.
    std::string UniqueName(const std::string& candidate) {
        std::string name = candidate;
        for (int n = 2; used_.count(name); ++n)
            name = candidate + "_" + std::to_string(n);
        used_.insert(name);
        return name;
    }

    har::Result<int> DimensionFor(const DimensionKey& key) {
        if (const auto found = dims_.find(key); found != dims_.end()) return found->second;
        // A dimension without a set is named after its size, so size 5 gives "dim_5".
        std::string candidate = key.set.empty() ? "dim_" + std::to_string(key.size) : NetcdfName(key.set);
        // A single element of a set (status 'e') is named after it, leaving the set's name to the set.
        if (!key.set.empty() && key.single) candidate += "_" + NetcdfName(key.elements.front());
        // Occurrence 1 adds "_2", matching the count made in DefineDimensions.
        if (key.occurrence > 0) candidate += "_" + std::to_string(key.occurrence + 1);
        const std::string name = UniqueName(candidate);
        int dimid = -1;
        // A size of 0 would make the dimension unlimited; its length stays 0 all the same.
        if (auto st = NcStatus(nc_def_dim(ncid_, name.c_str(), std::size_t(key.size), &dimid),
                               "nc_def_dim:" + name);
            !st)
            return st;
        // Recorded before the coordinate is written, so later headers reuse this id.
        dims_.emplace(key, dimid);
        // A coordinate variable is written only when the element names are known.
        if (!key.elements.empty())
            if (auto st = PutCoordinate(name, dimid, key); !st) return st;
        return dimid;
    }

    // Element names as a character array with its own length dimension, marked UTF-8: xarray and netCDF4
    // read it as strings (so da.sel(REG="North") works), and CDO, which cannot take a string coordinate,
    // passes it over and still reads the arrays on this dimension.
    har::Status PutCoordinate(const std::string& name, int dimid, const DimensionKey& key) {
        bool converted = false;
        std::vector<std::string> texts;
        // Starts at 1 so the string-length dimension is never 0; a size of 0 would make that
        // dimension unlimited.
        std::size_t width = 1;
        for (const auto& element : key.elements) {
            texts.push_back(tarnex::AsUtf8(element, converted));
            // The width counts bytes of the UTF-8 form, not characters.
            width = std::max(width, texts.back().size());
        }
        const std::string length_name = UniqueName(name + "_strlen");
        int length_dimid = -1;
        if (auto st = NcStatus(nc_def_dim(ncid_, length_name.c_str(), width, &length_dimid),
                               "nc_def_dim:" + length_name);
            !st)
            return st;
        const int dimids[2] = {dimid, length_dimid};
        int varid = -1;
        const std::string tag = "nc_def_var:" + name;
        if (auto st = NcStatus(nc_def_var(ncid_, name.c_str(), NC_CHAR, 2, dimids, &varid), tag); !st)
            return st;
        if (auto st = PutText(ncid_, varid, "_Encoding", "utf-8"); !st) return st;
        if (auto st = PutText(ncid_, varid, "har_set", tarnex::AsUtf8(key.set)); !st) return st;
        // One flag covers all elements, so the attribute appears once if any element was
        // converted.
        if (converted)
            if (auto st = PutText(ncid_, varid, kHarEncoding, kWindows1252); !st) return st;
        // Each name fills a fixed-width row padded with NULs. With width 5, "North" and "East"
        // give "North" followed by "East\0".
        std::string block(texts.size() * width, '\0');
        for (std::size_t i = 0; i < texts.size(); ++i)
            block.replace(i * width, texts[i].size(), texts[i]);
        return NcStatus(nc_put_var_text(ncid_, varid, block.data()), "nc_put_var:" + name);
    }

    // The pointers refer into `texts`, which outlives the call. Nothing is written when there are
    // no strings.
    har::Status PutStringValues(int varid, const std::vector<std::string>& texts, const std::string& name) {
        std::vector<const char*> pointers;
        for (const auto& text : texts)
            pointers.push_back(text.c_str());
        if (pointers.empty()) return har::Status::ok();
        return NcStatus(nc_put_var_string(ncid_, varid, pointers.data()), "nc_put_var:" + name);
    }

    // For real data, sets are listed space-separated with "-" for a dimension without a set, and
    // status has one character per dimension with 'u' for status 0. For example, REG with 'e' and
    // an unnamed dimension give "REG -" and "eu".
    har::Status PutAttributes(const har::HeaderRec& header, const std::vector<Dimension>& dims, int varid) {
        std::vector<std::pair<const char*, std::string>> texts = {
            {kHarName, header.Name},
            {"long_name", header.LongName},
            {kHarType, header.FileType},
            {kHarStorage, header.StoreMethod},
        };
        if (header.IsRealData) {
            texts.emplace_back(kHarCoefficient, TrimmedName(header.RE.CoefName));
            std::string sets;
            std::string status;
            for (const auto& dim : dims) {
                sets += (sets.empty() ? "" : " ") + (dim.set.empty() ? std::string("-") : dim.set);
                status += dim.status == 0 ? 'u' : dim.status;
            }
            texts.emplace_back(kHarSets, sets);
            texts.emplace_back(kHarStatus, status);
        }
        for (const auto& [name, text] : texts) {
            if (auto st = PutText(ncid_, varid, name, tarnex::AsUtf8(text)); !st) return st;
        }
        if (header.HeadType == "1C") {
            const int length = header.LenString;
            if (auto st = NcStatus(nc_put_att_int(ncid_, varid, kHarStringLength, NC_INT, 1, &length),
                                   "nc_put_att");
                !st)
                return st;
        }
        // Holds one entry per dimension: the element position for status 'e' and 0 otherwise, such
        // as {3, 0}. The attribute is written only when some dimension has status 'e'.
        std::vector<int> positions;
        bool any_element = false;
        for (const auto& dim : dims) {
            positions.push_back(dim.status == 'e' ? dim.position : 0);
            any_element = any_element || dim.status == 'e';
        }
        if (any_element)
            return NcStatus(
                nc_put_att_int(ncid_, varid, kHarPositions, NC_INT, positions.size(), positions.data()),
                "nc_put_att");
        return har::Status::ok();
    }

    har::Status PutStrings(const har::HeaderRec& header, int varid) {
        bool converted = false;
        std::vector<std::string> texts;
        // Strings are read from index 1. The shared flag decides the single encoding attribute,
        // which is written before the data.
        for (std::int32_t i = 1; i <= header.NumStrings; ++i)
            texts.push_back(tarnex::AsUtf8(header.StringRec[std::size_t(i)], converted));
        if (converted)
            if (auto st = PutText(ncid_, varid, kHarEncoding, kWindows1252); !st) return st;
        return PutStringValues(varid, texts, TrimmedName(header.Name));
    }

    har::Status PutInts(const har::HeaderRec& header, int varid) {
        std::vector<int> values;
        values.reserve(std::size_t(header.Dim1) * std::size_t(header.Dim2));
        // i2 varies fastest, so IntArr's 1-based (i1, i2) order becomes netCDF's row-major order.
        for (std::int64_t i1 = 1; i1 <= header.Dim1; ++i1)
            for (std::int64_t i2 = 1; i2 <= header.Dim2; ++i2)
                values.push_back(header.IntArr.at(i1, i2));
        // An empty array is skipped rather than written.
        if (values.empty()) return har::Status::ok();
        return NcStatus(nc_put_var_int(ncid_, varid, values.data()),
                        "nc_put_var:" + TrimmedName(header.Name));
    }

    har::Status PutReals(har::HeaderRec& header, const std::vector<Dimension>& dims, int varid) {
        const std::string tag = "nc_put_vara:" + TrimmedName(header.Name);
        const auto values = header.HeadMat.values();
        // A header with no dimensions is a scalar, written in one call.
        if (dims.empty()) return NcStatus(nc_put_var_float(ncid_, varid, values.data()), tag);
        std::vector<std::int64_t> sizes;
        for (const auto& dim : dims)
            sizes.push_back(dim.size);
        const std::int64_t total = ValueCount(dims);
        // Returns before the division below when there are no values.
        if (total == 0) return har::Status::ok();
        const std::int64_t per_row = total / sizes[0];
        // With total 10,000,000 and a first size of 10, per_row is 1,000,000 and rows_per_slab is
        // 4 (4,194,304 / 1,000,000). Rows 0–3, 4–7 and 8–9 are then written.
        const std::int64_t rows_per_slab = std::max<std::int64_t>(1, kSlabValues / per_row);
        // Sized for a full slab. In the last, shorter slab, count[0] tells netCDF how many rows to
        // take from it.
        std::vector<float> slab(std::size_t(std::min(sizes[0], rows_per_slab) * per_row));
        std::vector<std::size_t> start(dims.size(), 0);
        std::vector<std::size_t> count(sizes.begin(), sizes.end());
        for (std::int64_t first = 0; first < sizes[0]; first += rows_per_slab) {
            const std::int64_t last = std::min(sizes[0], first + rows_per_slab);
            CopySlab<Direction::HarToNetcdf, float>(values, slab, sizes, first, last);
            start[0] = std::size_t(first);
            count[0] = std::size_t(last - first);
            if (auto st =
                    NcStatus(nc_put_vara_float(ncid_, varid, start.data(), count.data(), slab.data()), tag);
                !st)
                return st;
        }
        return har::Status::ok();
    }

    int ncid_;
    // Every name given out by UniqueName, across all headers.
    std::set<std::string> used_;
    // Dimensions already defined, keyed by set, size, elements and occurrence.
    std::map<DimensionKey, int> dims_;
};

} // namespace

// The file is built at a temporary path handed over by ReplaceFile. A second scanner makes a
// pre-pass over the details of every real header, so their dimensions are defined before any
// variable claims a name.
har::Status ExportNetcdf(const std::string& input, const std::string& output) {
    HarScanner scanner;
    if (auto st = scanner.Open(input); !st) return st;
    return ReplaceFile(output, [&](const std::string& temporary) {
        NcFile file;
        if (auto st = file.Create(temporary); !st) return st;
        NetcdfExport exporter(file.id());
        // First the dimensions of every real array, from the headers' details alone.
        HarScanner details;
        if (auto st = details.Open(input); !st) return st;
        har::HeaderRec header;
        for (;;) {
            auto found = details.Next(header);
            if (!found) return std::move(found).status();
            if (!*found) break;
            // Only real arrays take part in the pre-pass.
            if (!header.IsRealData) continue;
            if (auto defined = exporter.DefineDimensions(DimensionsOf(header)); !defined)
                return std::move(defined).status();
        }
        if (auto st =
                PutText(file.id(), NC_GLOBAL, kHarFraming, scanner.IsFujitsu() ? "New Fujitsu" : "Old Lahey");
            !st)
            return st;
        for (;;) {
            auto found = scanner.Next(header);
            if (!found) return std::move(found).status();
            // Next yields an error, false at the end of the file, or true with a header.
            if (!*found) break;
            if (auto st = scanner.ReadData(header); !st) return st;
            // A "1C" header named XXHS becomes the global history attribute instead of a variable.
            auto st = header.Name == "XXHS" && header.HeadType == "1C" ? exporter.SetHistory(header)
                                                                       : exporter.AddHeader(header);
            if (!st) return st;
        }
        // The result of closing the file is what decides success.
        return file.Close();
    });
}

} // namespace hartool
