#pragma once
// A fresh temporary folder per test, and small helpers to write and read files in it.
#include <filesystem>
#include <string>
#include <string_view>

namespace polytint::test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(std::string_view name) const;
    std::string Write(std::string_view name, std::string_view contents) const;
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;

  private:
    std::filesystem::path root_;
};

// A map of `columns` x `rows` unit squares, one region each, as MIF and MID texts.
struct MapTexts {
    std::string mif;
    std::string mid;
};
MapTexts GridMap(int columns, int rows);

} // namespace polytint::test
