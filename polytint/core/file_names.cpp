/*
 * Turns map file names into their companions' names, and reads and writes whole files. Reading
 * sizes its buffer from the size on disk and grows it by doubling. Writing goes through
 * tarnex::FileReplacement objects, and CannotWrite turns each of their failures into one
 * write-error Status. WriteWholeFiles opens, writes and finishes every replacement before it
 * commits any.
 */
#include "file_names.hpp"

#include "common/file_replacement.hpp"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace polytint {
namespace fs = std::filesystem;

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only a to z are raised to upper case, so bytes outside ASCII must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    // The dot counts only after the last slash: "maps.v2/town" with ".MIF" gives
    // "maps.v2/town.MIF", while "town.shp" gives "town.MIF".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        return std::string(name.substr(0, dot)) + std::string(extension);
    return std::string(name) + std::string(extension);
}

bool FileExists(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(name, ec);
}

std::string ResolveFileNameCase(const std::string& name) {
    std::error_code ec;
    if (fs::exists(name, ec)) return name;
    const fs::path path(name);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    // A folder that cannot be read ends the loop with ec set, and the name comes back unchanged;
    // of several names differing only in case, the first one the directory lists wins.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(candidate, wanted))
            return path.has_parent_path() ? (path.parent_path() / candidate).string() : candidate;
    }
    return name;
}

bool ReadWholeFile(const std::string& name, std::string& contents) {
    contents.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // Read in large blocks; the size on disk is only a hint (the file may grow or be a pipe).
    std::size_t used = 0;
    std::error_code ec;
    const auto hint = fs::file_size(name, ec);
    // The extra byte lets a file of exactly the hinted size end without a doubling: 1000 bytes
    // fill 1001, the next fread returns 0, and the string is cut back to 1000.
    contents.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(hint) + 1);
    for (;;) {
        if (used == contents.size()) contents.resize(contents.size() * 2);
        const std::size_t got = std::fread(contents.data() + used, 1, contents.size() - used, file.get());
        used += got;
        if (got == 0) break;
    }
    // ferror tells a read error apart from end of file; bytes read before an error stay in
    // contents.
    const bool failed = std::ferror(file.get()) != 0;
    contents.resize(used);
    return !failed;
}

namespace {

Status CannotWrite(const std::string& name, const tarnex::ReplaceError& error) {
    return Status::WriteError("Cannot write file " + name + ": " + error.Reason());
}

} // namespace

Status WriteWholeFile(const std::string& name, std::string_view contents) {
    if (const auto error = tarnex::ReplaceFileContents(name, contents); error.failed())
        return CannotWrite(name, error);
    return Status::Ok();
}

Status WriteWholeFiles(std::span<const FileContents> files) {
    // A deque keeps the reference from emplace_back valid as more replacements are added.
    std::deque<tarnex::FileReplacement> replacements; // abandoned ones remove their temporaries
    for (const auto& file : files) {
        tarnex::FileReplacement& replacement = replacements.emplace_back();
        auto error = replacement.Open(file.name);
        if (!error.failed()) error = replacement.Write(file.contents);
        if (!error.failed()) error = replacement.Finish();
        if (error.failed()) return CannotWrite(file.name, error);
    }
    // Commits follow the order of files; replacements[i] belongs to files[i] because each file
    // added exactly one.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const auto error = replacements[i].Commit(); error.failed())
            return CannotWrite(files[i].name, error);
    return Status::Ok();
}

std::string AbsoluteFileName(const std::string& name) {
    if (name.empty()) return name;
    std::error_code ec;
    const auto absolute = fs::absolute(name, ec);
    // lexically_normal drops "." and ".." parts by text alone, without following links:
    // "/a/b/../c" gives "/a/c".
    return ec ? name : absolute.lexically_normal().string();
}

} // namespace polytint
