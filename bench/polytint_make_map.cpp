// Writes a generated map for polytint_cli.sh: polytint_make_map FOLDER REGIONS POINTS gives
// FOLDER/gen.MIF, gen.MID and gen.txt (scores).
#include "polytint_map_generator.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: polytint_make_map FOLDER REGIONS POINTS\n";
        return 1;
    }
    // atoi gives 0 for text that is not a number, which the check below then rejects.
    const int regions = std::atoi(argv[2]), points = std::atoi(argv[3]);
    // Each ring needs at least four points, because the generator repeats the first point as the
    // last one to close the ring.
    if (regions < 1 || points < 4) {
        std::cerr << "need at least 1 region of 4 points\n";
        return 1;
    }
    const auto map = polytint::bench::GenerateMap(regions, points);
    const std::string folder = argv[1];
    // Each stream is a temporary, so it is flushed and closed at the end of its own statement.
    std::ofstream(folder + "/gen.MIF", std::ios::binary) << map.mif;
    std::ofstream(folder + "/gen.MID", std::ios::binary) << map.mid;
    std::ofstream(folder + "/gen.txt", std::ios::binary) << map.scores;
    return 0;
}
