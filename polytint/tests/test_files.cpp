#include "test_files.hpp"

#include <fstream>
#include <iterator>
#include <random>

namespace polytint::test {

TempFolder::TempFolder() {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() / ("polytint-test-" + std::to_string(seed()));
    std::filesystem::create_directories(root_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string TempFolder::Path(std::string_view name) const {
    return (root_ / name).string();
}

std::string TempFolder::Write(std::string_view name, std::string_view contents) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return path;
}

std::string TempFolder::Read(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempFolder::Exists(std::string_view name) const {
    return std::filesystem::exists(Path(name));
}

MapTexts GridMap(int columns, int rows) {
    MapTexts texts;
    texts.mif = "Version 300\r\nCharset \"WindowsLatin1\"\r\nData\r\n\r\n";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::string x0 = std::to_string(column), x1 = std::to_string(column + 1);
            const std::string y0 = std::to_string(row), y1 = std::to_string(row + 1);
            texts.mif += "Region 1\r\n  5\r\n" + x0 + " " + y0 + "\r\n" + x0 + " " + y1 + "\r\n" + x1 + " " +
                         y1 + "\r\n" + x1 + " " + y0 + "\r\n" + x0 + " " + y0 + "\r\n    Pen (1,2,0)\r\n";
            texts.mid += "\"Cell " + std::to_string(row * columns + column + 1) + "\"\r\n";
        }
    }
    return texts;
}

} // namespace polytint::test
