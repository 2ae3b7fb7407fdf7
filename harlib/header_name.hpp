#pragma once
// Header names: four characters, upper case, blank-padded. Every comparison of header names compares
// normalised names.
#include "harlib/status.hpp"

#include <string>
#include <string_view>

namespace har {

// The canonical four-character name: only characters 33..126 kept, a-z made upper case, the first
// four taken, padded with blanks to four ("ab" -> "AB  ", " x y " -> "XY  ").
std::string NormHeaderName(std::string_view name);

// True when the normalised name begins with "XX" (the library's own bookkeeping headers).
bool IsReservedHeader(std::string_view name);

// Checks a name a user may give a header; on success `name` holds its normalised form. Failures:
// "Header must not be blank or all spaces", "Header must only contain letters A-Z or digits 0-9",
// "Header names beginning with \"XX\" are reserved for TARNEX internal use". `name` keeps what the check
// had made of it when it failed (blanks removed, at most 4 characters).
Status CheckHeaderName(std::string& name);

} // namespace har
