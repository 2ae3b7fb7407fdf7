/*
 * TempFolder makes its unique folder in the constructor and deletes it, with everything inside, in
 * the destructor. Write, Read, Exists and Names all resolve names against that one path.
 */
#include "test_support/temp_folder.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarnex::test {

TempFolder::TempFolder(std::string_view label) {
    // With the label "cli-work" the pattern becomes something like /tmp/cli-work-XXXXXX. mkdtemp
    // replaces the six X's in place, so afterwards pattern holds the name of the folder it
    // created.
    std::string pattern = (std::filesystem::temp_directory_path() / label).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is silently left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view contents) const {
    const std::string full_name = file(name);
    // The temporary stream is closed at the end of this statement, so the bytes are flushed before
    // the name is returned.
    std::ofstream(full_name, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return full_name;
}

std::string TempFolder::Read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempFolder::Exists(std::string_view name) const {
    return std::filesystem::exists(path_ / name);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tarnex::test
