// The map reader on hostile input: MID text, a zero byte, then MIF bytes (any encoding). A map that
// reads is prepared, hit-tested, drawn and cropped, so overflowing coordinates and degenerate rings
// reach every routine that does arithmetic on them.
#include "hit_test.hpp"
#include "mif_files.hpp"
#include "number_format.hpp"
#include "renderer.hpp"
#include "scores.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto zero = bytes.find('\0');
    const std::string_view mid = bytes.substr(0, zero == std::string_view::npos ? 0 : zero);
    const std::string_view mif = zero == std::string_view::npos ? bytes : bytes.substr(zero + 1);

    // An odd length exercises the comma separator too.
    polytint::SetProcessDecimalSeparator(size % 2 == 1 ? ',' : '.');
    polytint::tmap map;
    if (!polytint::ReadMidText(mid, "f.MID", map) || !polytint::ReadMifText(mif, "f.MIF", map)) return 0;
    polytint::PrepareMap(map);
    std::int32_t polygon = 0;
    (void)polytint::FindRegionAt(map.MapMinX + map.ExtentX / 3, map.MapMinY + map.ExtentY / 3, map, polygon);

    polytint::EmfOptions options;
    polytint::RenderState state;
    polytint::ApproximateTextMeasurer measurer;
    map.HasScores = true;
    polytint::OrderRegionsByScore(map);
    const polytint::Picture picture = polytint::MakeMapMetafile(map, options.live, state, measurer);
    (void)picture;
    polytint::CropMap(map, map.MapMinX, map.MapMinX + map.ExtentX / 2, map.MapMinY, map.MapMaxY);
    return 0;
}
