#pragma once
// Reading a set name out of the long name of a "1C" header ("Set REG regions of the world").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace combar {

// The set named by a description: the first word that is not "set", cut to 12 characters. Nothing
// when that word is "mapping" (the header describes a mapping). With no such word the name is
// "Set" + count + "_" + the 4-character header name as stored.
[[nodiscard]] std::optional<std::string> ParseSetDescription(std::string_view description, std::int32_t count,
                                                             std::string_view header_name);

} // namespace combar
