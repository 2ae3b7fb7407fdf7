#pragma once
// The grammar of a mapping's description: "Mapping REGMAP from REG(10) to AGG(3)".

#include <cstdint>
#include <string>
#include <string_view>

namespace combar {

struct MapDescription {
    bool ok = false;
    std::string reason; // why the description is not a mapping
    std::string name;
    std::string from_name;
    std::int32_t from_size = 0;
    std::string to_name;
    std::int32_t to_size = 0;
};

// Every character that is not a name character separates words; case does not matter in the fixed
// words; words after the eighth are ignored.
[[nodiscard]] MapDescription ParseMapDescription(std::string_view description);

} // namespace combar
