#pragma once
// Validity of set, element, mapping and coefficient names.

#include "harlib/status.hpp"

#include <cstdint>
#include <string_view>

namespace har {

// Success when text is at most max_length characters, not empty, starts with a letter A-Z or a-z
// and holds only letters, digits, "@" and "_". The messages name the thing by `description`:
// "D must be at most L characters long", "D must not be blank", "D must start with a letter A-Z",
// "Illegal character \"c\" in D".
Status CheckName(std::string_view text, std::int64_t max_length, std::string_view description);

// The element-name check: CheckName with 12 and "Element name".
inline Status CheckElementName(std::string_view text) {
    return CheckName(text, 12, "Element name");
}

} // namespace har
