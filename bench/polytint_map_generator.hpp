#pragma once
// Generated maps for the Polytint benchmarks: a grid of regions, each a closed ring of `points` points
// on a wobbly circle, written the way GDAL writes MIF files.
#include <cmath>
#include <cstdio>
#include <string>

namespace polytint::bench {

struct GeneratedMap {
    std::string mif;
    std::string mid;
    std::string scores;
};

inline GeneratedMap GenerateMap(int regions, int points) {
    GeneratedMap map;
    map.mif = "Version 300\r\nCharset \"Neutral\"\r\nDelimiter \",\"\r\nCoordSys Earth Projection 1, 104\r\n"
              "Columns 1\r\n  name Char(40)\r\nData\r\n\r\n";
    map.mif.reserve(static_cast<std::size_t>(regions) * static_cast<std::size_t>(points) * 40);
    const int columns = static_cast<int>(std::ceil(std::sqrt(regions * 2.0)));
    char line[96];
    for (int r = 0; r < regions; ++r) {
        const double cx = (r % columns) * 1.0 - 180, cy = (r / columns) * 1.0 - 60;
        std::snprintf(line, sizeof line, "Region 1\r\n  %d\r\n", points);
        map.mif += line;
        for (int k = 0; k < points; ++k) {
            const int at = k == points - 1 ? 0 : k; // closed ring
            const double angle = 2 * 3.141592653589793 * at / (points - 1);
            const double radius = 0.45 + 0.04 * std::sin(7.0 * angle + r);
            std::snprintf(line, sizeof line, "%.10g %.10g\r\n", cx + radius * std::cos(angle),
                          cy - radius * std::sin(angle));
            map.mif += line;
        }
        map.mif += "    Pen (1,2,0)\r\n    Brush (1,0,16777215)\r\n";
        std::snprintf(line, sizeof line, "\"Region %d\"\r\n", r + 1);
        map.mid += line;
        std::snprintf(line, sizeof line, "%.2f\r\n", std::fmod(r * 7.31, 100.0));
        map.scores += line;
    }
    return map;
}

} // namespace polytint::bench
