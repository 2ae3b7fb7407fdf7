#pragma once
// The shared temporary folder, and maps made up for the tests.
#include "test_support/temp_folder.hpp"

#include <string>

namespace polytint::test {

using tarnex::test::TempFolder;

// A map of `columns` x `rows` unit squares, one region each, as MIF and MID texts.
struct MapTexts {
    std::string mif;
    std::string mid;
};
MapTexts GridMap(int columns, int rows);

} // namespace polytint::test
