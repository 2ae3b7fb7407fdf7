#pragma once
// Making headers for the HAR writer from tables and netCDF variables, and putting them into an image.
#include "harlib/header_rec.hpp"
#include "harlib/status.hpp"
#include "header_layout.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace hartool {

// Longest set and element name a HAR file holds.
inline constexpr std::size_t MaxSetNameLength = 12;

// Success when `name` fits a set or element name of a HAR file: 1 to 12 letters, digits, "@" or "_"
// (what the reader keeps). `what` names the thing in the message.
har::Status CheckSetOrElementName(std::string_view name, std::string_view what);

// A real ("RE") header of the given dimensions, values all 0. A dimension with elements gets a known set
// ('k'), one without an unknown one ('u'), one with status 'e' stays a single element of its set.
har::Result<har::HeaderPtr> MakeRealHeader(const std::string& name, const std::string& long_name,
                                           const std::string& coefficient,
                                           const std::vector<Dimension>& dims);

// An integer ("2I") header of dim1 x dim2 values, all 0.
har::Result<har::HeaderPtr> MakeIntHeader(const std::string& name, const std::string& long_name,
                                          std::int32_t dim1, std::int32_t dim2);

// A string ("1C") header; strings longer than `length` are cut.
har::Result<har::HeaderPtr> MakeStringHeader(const std::string& name, const std::string& long_name,
                                             const std::vector<std::string>& strings, std::int32_t length);

// Sets an integer of a "2I" header, positions from 0.
void SetInt(har::HeaderRec& header, std::int64_t i1, std::int64_t i2, std::int32_t value);

// Adds the header to the image, replacing a header of the same name.
har::Status PutHeader(har::HarFileRec& image, har::HeaderPtr header);

// The image of an existing HAR file, or a new empty one when the file does not exist.
har::Result<har::HarFilePtr> ExistingOrNewImage(const std::string& name);

} // namespace hartool
