/*
 * Builds the MIF and MID texts of a grid map: each cell becomes one closed five-point unit-square
 * region with a fixed pen, and the MID gets one quoted "Cell N" line per region.
 */
#include "test_files.hpp"

namespace polytint::test {

MapTexts GridMap(int columns, int rows) {
    MapTexts texts;
    texts.mif = "Version 300\r\nCharset \"WindowsLatin1\"\r\nData\r\n\r\n";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::string x0 = std::to_string(column), x1 = std::to_string(column + 1);
            const std::string y0 = std::to_string(row), y1 = std::to_string(row + 1);
            texts.mif += "Region 1\r\n  5\r\n" + x0 + " " + y0 + "\r\n" + x0 + " " + y1 + "\r\n" + x1 + " " +
                         y1 + "\r\n" + x1 + " " + y0 + "\r\n" + x0 + " " + y0 + "\r\n    Pen (1,2,0)\r\n";
            // Cells are numbered row by row from 1; in a 3-column grid, row 1 column 0 is "Cell
            // 4".
            texts.mid += "\"Cell " + std::to_string(row * columns + column + 1) + "\"\r\n";
        }
    }
    return texts;
}

} // namespace polytint::test
