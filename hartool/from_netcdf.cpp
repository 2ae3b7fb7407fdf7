// hartool from-netcdf: the variables of a netCDF file as headers of a HAR file.
#include "axis_order.hpp"
#include "commands.hpp"
#include "common/windows1252.hpp"
#include "harlib/header_name.hpp"
#include "harlib/time_text.hpp"
#include "header_builder.hpp"
#include "nc_file.hpp"
#include "netcdf_names.hpp"
#include "output_replacement.hpp"

#include <cctype>
#include <cmath>
#include <map>
#include <netcdf.h>
#include <optional>
#include <set>

namespace hartool {
namespace {

// Values read from netCDF per call in RealHeader: 2^22 = 4,194,304, rounded down to whole rows of
// the first dimension, with at least one row.
constexpr std::int64_t kSlabValues = std::int64_t{1} << 22;
// Characters per line of the XXHS history header; longer history lines are split into pieces of
// this length.
constexpr std::size_t kHistoryLineLength = 60;
// Most element names, or strings of a string variable, taken from a netCDF file: far beyond any set, and
// a bound on what a damaged or hostile size claim can make us allocate.
constexpr std::int64_t kMaxLabels = 10'000'000;

// A character attribute is returned without its trailing NULs, and a string attribute gives its
// first string. Any other type, a missing attribute or a failed read gives nullopt. Strings that
// netCDF allocated are released with nc_free_string.
std::optional<std::string> TextAttribute(int ncid, int varid, const char* name) {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR) return std::nullopt;
    if (type == NC_CHAR) {
        std::string text(length, '\0');
        if (length > 0 && nc_get_att_text(ncid, varid, name, text.data()) != NC_NOERR) return std::nullopt;
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
    if (type == NC_STRING && length >= 1) {
        std::vector<char*> values(length, nullptr);
        if (nc_get_att_string(ncid, varid, name, values.data()) != NC_NOERR) return std::nullopt;
        std::string text = values[0] ? values[0] : "";
        nc_free_string(length, values.data());
        return text;
    }
    return std::nullopt;
}

std::optional<std::vector<double>> NumberAttribute(int ncid, int varid, const char* name) {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR) return std::nullopt;
    // Text attributes and empty ones give nullopt; any numeric type is read through netCDF's
    // conversion to double.
    if (type == NC_CHAR || type == NC_STRING || length == 0) return std::nullopt;
    std::vector<double> values(length);
    if (nc_get_att_double(ncid, varid, name, values.data()) != NC_NOERR) return std::nullopt;
    return values;
}

// Bytes of a name written as UTF-8 by a file marked as holding Windows-1252 names.
std::string HarBytes(const std::string& text, bool windows1252) {
    if (!windows1252) return text;
    // A name that does not convert keeps its bytes unchanged.
    return tarnex::Utf8ToWindows1252(text).value_or(text);
}

// A set or element name of an ordinary file as a HAR file can hold it.
std::string HarSetName(std::string_view name) {
    // Each character that is not a letter, a digit or '@' becomes '_', and the result stops at
    // MaxSetNameLength characters. For example, "sea level" gives "sea_level".
    std::string result;
    for (const char c : name) {
        if (result.size() == MaxSetNameLength) break;
        result += std::isalnum(static_cast<unsigned char>(c)) || c == '@' ? c : '_';
    }
    return result;
}

bool IsInteger(nc_type type) {
    return type == NC_BYTE || type == NC_UBYTE || type == NC_SHORT || type == NC_USHORT || type == NC_INT ||
           type == NC_UINT || type == NC_INT64 || type == NC_UINT64;
}

bool IsNumeric(nc_type type) {
    return IsInteger(type) || type == NC_FLOAT || type == NC_DOUBLE;
}

// The value netCDF stores where nothing was written, as the variable's type reads it.
double DefaultFill(nc_type type) {
    switch (type) {
    case NC_BYTE:
        return NC_FILL_BYTE;
    case NC_UBYTE:
        return NC_FILL_UBYTE;
    case NC_SHORT:
        return NC_FILL_SHORT;
    case NC_USHORT:
        return NC_FILL_USHORT;
    case NC_INT:
        return NC_FILL_INT;
    case NC_UINT:
        return NC_FILL_UINT;
    case NC_INT64:
        return double(NC_FILL_INT64);
    case NC_UINT64:
        return double(NC_FILL_UINT64);
    case NC_FLOAT:
        return double(NC_FILL_FLOAT);
    // NC_DOUBLE, and any type not listed above, takes the double fill.
    default:
        return NC_FILL_DOUBLE;
    }
}

struct Variable {
    int id = -1;
    std::string name;
    nc_type type = NC_NAT;
    std::vector<int> dimids;
    // own variables have their sets, status, coefficient and string length read from hartool's
    // attributes. Other variables get names made from their netCDF names, and have missing_value,
    // scale_factor and add_offset applied.
    bool own = false; // written by hartool: carries har_name
};

// Converts one open netCDF file into headers of a HAR image. Run first calls ReadLayout, which
// fills the dimension maps, coordinates_ and variables_ that every later step reads. Each
// remaining variable then becomes at most one header.
class NetcdfImport {
  public:
    NetcdfImport(int ncid, std::ostream& messages) : ncid_(ncid), messages_(messages) {}

    // The history header goes in first, then the variables' headers in variable id order. A header
    // name reached by two variables fails the run instead of one header replacing the other. A
    // variable that Convert skips takes no name.
    har::Status Run(har::HarFileRec& image) {
        if (auto st = ReadLayout(); !st) return st;
        if (auto framing = TextAttribute(ncid_, NC_GLOBAL, kHarFraming))
            image.IsFujitsu = *framing != "Old Lahey";
        if (auto st = PutHistory(image); !st) return st;
        std::map<std::string, std::string> taken; // header name -> variable
        for (const auto& variable : variables_) {
            auto header = Convert(variable);
            if (!header) return std::move(header).status().tag("from-netcdf:" + variable.name);
            if (!*header) continue;
            const std::string& name = (*header)->Name;
            if (const auto clash = taken.find(name); clash != taken.end())
                return har::Status::error("Variables " + clash->second + " and " + variable.name +
                                          " both become header " + TrimmedName(name) +
                                          "; give one of them a har_name attribute");
            taken.emplace(name, variable.name);
            if (auto st = PutHeader(image, std::move(*header)); !st) return st;
        }
        return har::Status::ok();
    }

  private:
    har::Status ReadLayout() {
        int dims = 0, vars = 0, attributes = 0, unlimited = -1;
        if (auto st = NcStatus(nc_inq(ncid_, &dims, &vars, &attributes, &unlimited), "nc_inq"); !st)
            return st;
        // nc_inq_dimids with include_parents 0 gives the dimension ids of this group only; their
        // names and lengths are kept by id.
        std::vector<int> dimids(std::size_t(std::max(dims, 0)));
        if (auto st = NcStatus(nc_inq_dimids(ncid_, &dims, dimids.data(), 0), "nc_inq_dimids"); !st)
            return st;
        for (const int dimid : dimids) {
            char name[NC_MAX_NAME + 1] = {};
            std::size_t length = 0;
            if (auto st = NcStatus(nc_inq_dim(ncid_, dimid, name, &length), "nc_inq_dim"); !st) return st;
            dim_names_[dimid] = name;
            dim_sizes_[dimid] = std::int64_t(length);
        }
        for (int varid = 0; varid < vars; ++varid) {
            Variable variable;
            variable.id = varid;
            char name[NC_MAX_NAME + 1] = {};
            int ndims = 0;
            int var_dimids[NC_MAX_VAR_DIMS] = {};
            if (auto st =
                    NcStatus(nc_inq_var(ncid_, varid, name, &variable.type, &ndims, var_dimids, nullptr),
                             "nc_inq_var");
                !st)
                return st;
            variable.name = name;
            variable.dimids.assign(var_dimids, var_dimids + ndims);
            variable.own = TextAttribute(ncid_, varid, kHarName).has_value();
            // A variable named like its first dimension supplies that dimension's element names,
            // and is not made a header, when it is a 1-D string or integer variable or a 2-D
            // character variable. Any other such variable, a 1-D real for instance, stays an
            // ordinary variable.
            if (ndims >= 1 && dim_names_[variable.dimids[0]] == variable.name) {
                const bool labels = variable.type == NC_STRING || IsInteger(variable.type) ||
                                    (variable.type == NC_CHAR && ndims == 2);
                if ((ndims == 1 || variable.type == NC_CHAR) && labels) {
                    coordinates_[variable.dimids[0]] = variable;
                    continue;
                }
            }
            variables_.push_back(std::move(variable));
        }
        return har::Status::ok();
    }

    // The global history attribute becomes the string header XXHS. It is converted to Windows-1252
    // where possible, split at LF with any trailing CR dropped, and each line is cut into
    // 60-character pieces. A 130-character line gives 60, 60 and 10. An empty line gives one empty
    // string, and text ending in LF gives a final empty line.
    har::Status PutHistory(har::HarFileRec& image) {
        const auto history = TextAttribute(ncid_, NC_GLOBAL, "history");
        if (!history || history->empty()) return har::Status::ok();
        std::vector<std::string> lines;
        std::size_t start = 0;
        const std::string text = tarnex::Utf8ToWindows1252(*history).value_or(*history);
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Lines longer than a history line holds continue on the next.
            do {
                lines.push_back(line.substr(0, kHistoryLineLength));
                line.erase(0, std::min(line.size(), kHistoryLineLength));
            } while (!line.empty());
            start = end + 1;
        }
        auto header = MakeStringHeader("XXHS", "File History", lines, std::int32_t(kHistoryLineLength));
        if (!header) return std::move(header).status();
        return PutHeader(image, std::move(*header));
    }

    // The element names of a dimension, from its coordinate variable; empty when it has none.
    har::Result<std::vector<std::string>> Elements(int dimid, bool own) {
        const auto found = coordinates_.find(dimid);
        if (found == coordinates_.end()) return std::vector<std::string>();
        const Variable& coordinate = found->second;
        if (dim_sizes_[dimid] > kMaxLabels) {
            messages_ << "Note: dimension " << dim_names_[dimid]
                      << " is too long for element names; its positions are used\n";
            return std::vector<std::string>();
        }
        const auto count = std::size_t(dim_sizes_[dimid]);
        std::vector<std::string> elements;
        const std::string tag = "nc_get_var:" + coordinate.name;
        if (coordinate.type == NC_STRING) {
            std::vector<char*> values(count, nullptr);
            if (count > 0)
                if (auto st = NcStatus(nc_get_var_string(ncid_, coordinate.id, values.data()), tag); !st)
                    return st;
            const bool windows1252 = TextAttribute(ncid_, coordinate.id, kHarEncoding) == kWindows1252;
            for (auto* value : values)
                elements.push_back(HarBytes(value ? value : "", windows1252));
            if (count > 0) nc_free_string(count, values.data());
        } else if (coordinate.type == NC_CHAR) {
            // A character coordinate is a count × width grid; each row is one name, cut at its
            // first NUL.
            std::size_t width = 0;
            if (auto st = NcStatus(nc_inq_dimlen(ncid_, coordinate.dimids[1], &width), tag); !st) return st;
            std::string text(count * width, '\0');
            if (!text.empty())
                if (auto st = NcStatus(nc_get_var_text(ncid_, coordinate.id, text.data()), tag); !st)
                    return st;
            const bool windows1252 = TextAttribute(ncid_, coordinate.id, kHarEncoding) == kWindows1252;
            for (std::size_t i = 0; i < count; ++i) {
                std::string element = text.substr(i * width, width);
                element.erase(std::find(element.begin(), element.end(), '\0'), element.end());
                elements.push_back(HarBytes(element, windows1252));
            }
        } else {
            // Integer coordinates become their decimal text, such as "7"; for other files,
            // HarSetName then keeps those digits.
            std::vector<long long> values(count);
            if (count > 0)
                if (auto st = NcStatus(nc_get_var_longlong(ncid_, coordinate.id, values.data()), tag); !st)
                    return st;
            for (const auto value : values)
                elements.push_back(std::to_string(value));
        }
        if (own) return elements;
        // Names of other files are made names a HAR file holds; where that makes two alike, the dimension
        // keeps its positions only.
        std::set<std::string> distinct;
        for (auto& element : elements) {
            element = HarSetName(element);
            // Labels such as "a b" and "a-b" both become "a_b", and an empty label stays empty;
            // either case makes the whole dimension fall back to positions.
            if (element.empty() || !distinct.insert(element).second) {
                messages_ << "Note: the labels of dimension " << dim_names_[dimid]
                          << " do not make distinct element names; its positions are used\n";
                return std::vector<std::string>();
            }
        }
        return elements;
    }

    // For own variables, sets, status letters and element positions come from hartool's
    // attributes; sets of other variables are named after their dimensions. In either case,
    // element names come from the dimension's coordinate variable.
    har::Result<std::vector<Dimension>> Dimensions(const Variable& variable) {
        std::vector<std::string> sets;
        std::string status;
        std::vector<double> positions;
        if (variable.own) {
            if (auto text = TextAttribute(ncid_, variable.id, kHarSets)) {
                std::size_t start = 0;
                // kHarSets holds one set name per dimension, separated by single spaces, with "-"
                // for a dimension without a set. "A - C" gives set A, no set, then set C.
                while (start < text->size()) {
                    const std::size_t end = std::min(text->find(' ', start), text->size());
                    sets.push_back(text->substr(start, end - start));
                    start = end + 1;
                }
            }
            status = TextAttribute(ncid_, variable.id, kHarStatus).value_or("");
            positions = NumberAttribute(ncid_, variable.id, kHarPositions).value_or(std::vector<double>());
        }
        std::vector<Dimension> dims;
        for (std::size_t k = 0; k < variable.dimids.size(); ++k) {
            const int dimid = variable.dimids[k];
            Dimension dim;
            dim.size = dim_sizes_[dimid];
            if (variable.own) {
                dim.set = k < sets.size() && sets[k] != "-" ? sets[k] : "";
                // The status text holds one letter per dimension; a missing letter reads as 'u'.
                dim.status = k < status.size() ? status[k] : 'u';
                if (dim.status == 'e' && k < positions.size()) dim.position = std::int32_t(positions[k]);
            } else {
                dim.set = HarSetName(dim_names_[dimid]);
            }
            auto elements = Elements(dimid, variable.own);
            if (!elements) return std::move(elements).status();
            dim.elements = std::move(*elements);
            // An 'e' dimension needs exactly one element name; otherwise it falls back to 'u'.
            if (dim.status == 'e' && dim.elements.size() != 1) dim.status = 'u';
            dims.push_back(std::move(dim));
        }
        return dims;
    }

    // The kHarName attribute is taken as it stands. Otherwise the name is the first four letters
    // or digits of the variable name, upper-cased: "gdp_real" gives "GDPR", and "x_1" gives "X1".
    std::string HeaderName(const Variable& variable) {
        if (auto name = TextAttribute(ncid_, variable.id, kHarName)) return *name;
        std::string name;
        for (const char c : variable.name)
            if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 4)
                name += char(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }

    // The header a variable becomes; empty when it is not one (with a note where that is not obvious).
    har::Result<har::HeaderPtr> Convert(const Variable& variable) {
        const std::string name = HeaderName(variable);
        // own variables with these names are skipped; PutHistory builds XXHS from the history
        // attribute instead.
        if (variable.own && (name == "XXCD" || name == "XXCR" || name == "XXCP" || name == "XXHS"))
            return har::HeaderPtr();
        // A name that is empty or all blanks, as from a variable named only with punctuation,
        // fails the import.
        if (name.find_first_not_of(' ') == std::string::npos)
            return har::Status::error("The name " + variable.name +
                                      " has no letters or digits for a header name");
        // long_name defaults to the variable name for other files and to nothing for own ones.
        // Either way it is converted to Windows-1252 where possible.
        std::string long_name =
            TextAttribute(ncid_, variable.id, "long_name").value_or(variable.own ? "" : variable.name);
        long_name = tarnex::Utf8ToWindows1252(long_name).value_or(long_name);
        const std::size_t ndims = variable.dimids.size();
        if (variable.type == NC_STRING && ndims == 1) return StringHeader(variable, name, long_name);
        if (!IsNumeric(variable.type)) {
            messages_ << "Note: variable " << variable.name << " is neither numbers nor strings; skipped\n";
            return har::HeaderPtr();
        }
        if (ndims > 7) {
            messages_ << "Note: variable " << variable.name << " has more than 7 dimensions; skipped\n";
            return har::HeaderPtr();
        }
        bool labelled = false;
        for (const int dimid : variable.dimids)
            labelled = labelled || coordinates_.count(dimid) > 0;
        const auto har_type = TextAttribute(ncid_, variable.id, kHarType);
        // An own variable becomes an integer header only when it is a 2-D NC_INT that kHarType
        // does not mark "RE". Integer variables of other files become integer headers only with at
        // most two dimensions and none with element names, since an integer header takes sizes
        // only. Everything else becomes a real header.
        const bool integers = variable.own ? variable.type == NC_INT && ndims == 2 && har_type != "RE"
                                           : IsInteger(variable.type) && ndims <= 2 && !labelled;
        if (integers) return IntHeader(variable, name, long_name);
        return RealHeader(variable, name, long_name);
    }

    har::Result<har::HeaderPtr> StringHeader(const Variable& variable, const std::string& name,
                                             const std::string& long_name) {
        if (dim_sizes_[variable.dimids[0]] > kMaxLabels)
            return har::Status::error("More than " + std::to_string(kMaxLabels) + " strings");
        const auto count = std::size_t(dim_sizes_[variable.dimids[0]]);
        std::vector<char*> values(count, nullptr);
        if (count > 0)
            if (auto st = NcStatus(nc_get_var_string(ncid_, variable.id, values.data()),
                                   "nc_get_var:" + variable.name);
                !st)
                return st;
        const bool windows1252 = TextAttribute(ncid_, variable.id, kHarEncoding) == kWindows1252;
        std::vector<std::string> strings;
        std::size_t longest = 1;
        for (auto* value : values) {
            strings.push_back(HarBytes(value ? value : "", windows1252));
            longest = std::max(longest, strings.back().size());
        }
        if (count > 0) nc_free_string(count, values.data());
        // The length is the longest string, at least 1 and at most 100000, unless a
        // kHarStringLength attribute of 1 or more states it.
        std::int32_t length = std::int32_t(std::min<std::size_t>(longest, 100000));
        if (auto stated = NumberAttribute(ncid_, variable.id, kHarStringLength); stated && (*stated)[0] >= 1)
            length = std::int32_t((*stated)[0]);
        return MakeStringHeader(name, long_name, strings, length);
    }

    // Fill values, and values a 32-bit real cannot hold, become 0; returns how many did.
    struct Cleaner {
        std::optional<double> fill;
        std::optional<double> missing;
        double scale = 1.0;
        double offset = 0.0;
        std::int64_t replaced = 0;
        double operator()(double value) {
            if ((fill && value == *fill) || (missing && value == *missing) || std::isnan(value)) {
                ++replaced;
                return 0.0;
            }
            return value * scale + offset;
        }
    };

    // _FillValue gives the fill. Without it, other files use netCDF's default fill for the type,
    // and own ones use none. missing_value, scale_factor and add_offset are read only for other
    // files, and only the first value of each is used.
    Cleaner CleanerFor(const Variable& variable) {
        Cleaner cleaner;
        if (auto fill = NumberAttribute(ncid_, variable.id, "_FillValue"))
            cleaner.fill = (*fill)[0];
        else if (!variable.own)
            cleaner.fill = DefaultFill(variable.type);
        // Values of a float variable arrive as floats widened to double, so the fill is rounded to
        // float first; otherwise it could never compare equal to them.
        if (cleaner.fill && variable.type == NC_FLOAT) cleaner.fill = double(float(*cleaner.fill));
        if (!variable.own) {
            if (auto missing = NumberAttribute(ncid_, variable.id, "missing_value"))
                cleaner.missing = (*missing)[0];
            if (auto scale = NumberAttribute(ncid_, variable.id, "scale_factor")) cleaner.scale = (*scale)[0];
            if (auto offset = NumberAttribute(ncid_, variable.id, "add_offset"))
                cleaner.offset = (*offset)[0];
        }
        return cleaner;
    }

    void Report(const Variable& variable, const std::string& name, std::int64_t replaced) {
        if (replaced > 0)
            messages_ << "Header " << TrimmedName(har::NormHeaderName(name)) << " (variable " << variable.name
                      << "): " << replaced << " fill values written as 0\n";
    }

    har::Result<har::HeaderPtr> IntHeader(const Variable& variable, const std::string& name,
                                          const std::string& long_name) {
        const std::int64_t dim1 = variable.dimids.size() > 0 ? dim_sizes_[variable.dimids[0]] : 1;
        const std::int64_t dim2 = variable.dimids.size() > 1 ? dim_sizes_[variable.dimids[1]] : 1;
        // HAR integer headers count rows and columns in 32 bits.
        if (dim1 > 2147483647 || dim2 > 2147483647) return har::Status::error("Dimension size out of range");
        auto header = MakeIntHeader(name, long_name, std::int32_t(dim1), std::int32_t(dim2));
        if (!header) return header;
        // Row by row, so that nothing larger than the header itself is held.
        std::vector<long long> row(static_cast<std::size_t>(dim2));
        Cleaner cleaner = CleanerFor(variable);
        const std::size_t ndims = variable.dimids.size();
        // With dim2 of 0 no row is read. Unlike real headers, only the fill is replaced here;
        // missing_value, scale_factor and add_offset are not applied to integers.
        for (std::int64_t i1 = 0; i1 < dim1 && dim2 > 0; ++i1) {
            const std::size_t start[2] = {std::size_t(i1), 0};
            const std::size_t count[2] = {1, std::size_t(dim2)};
            // A scalar takes no positions; a vector reads its one value of the "row" at start[0].
            const std::size_t* first = ndims > 0 ? start : nullptr;
            const std::size_t* counts = ndims > 0 ? count : nullptr;
            if (auto st = NcStatus(nc_get_vara_longlong(ncid_, variable.id, first, counts, row.data()),
                                   "nc_get_vara:" + variable.name);
                !st)
                return st;
            for (std::int64_t i2 = 0; i2 < dim2; ++i2) {
                const long long value = row[std::size_t(i2)];
                const bool fill = cleaner.fill && double(value) == *cleaner.fill;
                if (fill) ++cleaner.replaced;
                // A fill value is written as 0 even when it lies outside the 32-bit range, such as
                // the 64-bit default fill; any other such value fails.
                if (!fill && (value < -2147483648LL || value > 2147483647LL))
                    return har::Status::error("Value " + std::to_string(value) + " of " + variable.name +
                                              " is outside the 32-bit range of an integer header");
                SetInt(**header, i1, i2, fill ? 0 : std::int32_t(value));
            }
        }
        Report(variable, name, cleaner.replaced);
        return header;
    }

    // Takes the coefficient name from kHarCoefficient for own variables, or from the variable name
    // via HarSetName otherwise. A scalar is read in one call. Anything else is read in slabs of
    // whole first-dimension rows, cleaned, and moved by CopySlab from netCDF's last-fastest order
    // into the header's first-fastest order.
    har::Result<har::HeaderPtr> RealHeader(const Variable& variable, const std::string& name,
                                           const std::string& long_name) {
        auto dims = Dimensions(variable);
        if (!dims) return std::move(dims).status();
        const std::string coefficient = variable.own
                                            ? TextAttribute(ncid_, variable.id, kHarCoefficient).value_or("")
                                            : HarSetName(variable.name);
        auto header = MakeRealHeader(name, long_name, coefficient, *dims);
        if (!header) return header;
        const auto values = (*header)->HeadMat.values();
        Cleaner cleaner = CleanerFor(variable);
        const std::string tag = "nc_get_vara:" + variable.name;
        if (dims->empty()) {
            double value = 0;
            if (auto st = NcStatus(nc_get_var_double(ncid_, variable.id, &value), tag); !st) return st;
            values[0] = ToReal(cleaner, value);
        } else if (!values.empty()) {
            std::vector<std::int64_t> sizes;
            for (const auto& dim : *dims)
                sizes.push_back(dim.size);
            // per_row is the product of all sizes but the first. With sizes {100, 50000}, per_row
            // is 50000 and rows_per_slab is 4194304 / 50000 = 83, so the slabs cover rows 0 to 83
            // and 83 to 100.
            const std::int64_t per_row = std::int64_t(values.size()) / sizes[0];
            const std::int64_t rows_per_slab = std::max<std::int64_t>(1, kSlabValues / per_row);
            // The buffers are sized for a full slab; the last slab may fill only part of them.
            std::vector<double> read(std::size_t(std::min(sizes[0], rows_per_slab) * per_row));
            std::vector<float> slab(read.size());
            std::vector<std::size_t> start(sizes.size(), 0);
            std::vector<std::size_t> count(sizes.begin(), sizes.end());
            for (std::int64_t first = 0; first < sizes[0]; first += rows_per_slab) {
                const std::int64_t last = std::min(sizes[0], first + rows_per_slab);
                start[0] = std::size_t(first);
                count[0] = std::size_t(last - first);
                // Own float variables bypass ToReal: their values are neither rescaled nor checked
                // for finiteness, and only fill values are zeroed.
                if (variable.type == NC_FLOAT && variable.own) {
                    // Read as stored so that every value comes back bit for bit.
                    if (auto st = NcStatus(
                            nc_get_vara_float(ncid_, variable.id, start.data(), count.data(), slab.data()),
                            tag);
                        !st)
                        return st;
                    if (cleaner.fill)
                        for (auto& value : slab)
                            if (double(value) == *cleaner.fill) value = 0.0f, ++cleaner.replaced;
                } else {
                    if (auto st = NcStatus(
                            nc_get_vara_double(ncid_, variable.id, start.data(), count.data(), read.data()),
                            tag);
                        !st)
                        return st;
                    const std::size_t n = std::size_t((last - first) * per_row);
                    for (std::size_t i = 0; i < n; ++i)
                        slab[i] = ToReal(cleaner, read[i]);
                }
                // start and count selected rows first to last in netCDF order; CopySlab places
                // them among all rows of the header.
                CopySlab<Direction::NetcdfToHar, float>(values, slab, sizes, first, last);
            }
        }
        Report(variable, name, cleaner.replaced);
        return header;
    }

    // A cleaned value whose float is not finite is written as 0 and counted alongside the fill
    // values.
    static float ToReal(Cleaner& cleaner, double value) {
        const double cleaned = cleaner(value);
        const float real = float(cleaned);
        if (!std::isfinite(real)) {
            ++cleaner.replaced;
            return 0.0f;
        }
        return real;
    }

    int ncid_;
    std::ostream& messages_;
    std::map<int, std::string> dim_names_;
    std::map<int, std::int64_t> dim_sizes_;
    // Coordinate variables, keyed by the id of the dimension they label; they name elements and do
    // not become headers.
    std::map<int, Variable> coordinates_;
    // Every other variable, in id order; Run converts each one.
    std::vector<Variable> variables_;
};

} // namespace

// The netCDF file is read into a new image stamped with "hartool" and the local time, then closed
// with its status checked. Only after that is the HAR output written, so a failure at any earlier
// step writes nothing.
har::Status ImportNetcdf(const std::string& input, const std::string& output, std::ostream& messages) {
    NcFile file;
    if (auto st = file.Open(input); !st) return st;
    har::HarFilePtr image;
    if (auto st = har::NewHarFile(image, "hartool", har::LocalDateTimeText()); !st) return st;
    NetcdfImport importer(file.id(), messages);
    if (auto st = importer.Run(*image); !st) return st;
    if (auto st = file.Close(); !st) return st;
    return WriteHarOutput(output, *image);
}

} // namespace hartool
