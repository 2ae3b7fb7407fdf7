#pragma once
// File names of a map's companion files, and whole-file reading and safe writing.
#include "status.hpp"

#include <span>
#include <string>
#include <string_view>

namespace polytint {

// The name with its extension (after the last "." of the last path part) replaced by `extension`,
// which includes its dot; a name without an extension gets it appended.
std::string ChangeFileExt(std::string_view name, std::string_view extension);

// Map files come from Windows, where ".mif" and ".MIF" are one file. When `name` does not exist but a
// file in the same folder matches it ignoring ASCII case, that file's name; otherwise `name`.
std::string ResolveFileNameCase(const std::string& name);

bool FileExists(const std::string& name);

// Reads the whole file; false when it cannot be opened or read.
[[nodiscard]] bool ReadWholeFile(const std::string& name, std::string& contents);

// Writes the file through an exclusive temporary file in the same folder, flushed to disk, and a
// rename, so a failed write never leaves a half-written file in place of the old one, and parallel
// writers of one file each put a complete file in place. A name that exists and is not a regular file
// is refused and left alone. A failure is a write error "Cannot write file NAME: " and the system's
// reason ("No space left on device", "not a regular file").
Status WriteWholeFile(const std::string& name, std::string_view contents);

// A file and what it is to hold.
struct FileContents {
    std::string name;
    std::string_view contents;
};
// Writes files that belong together, as WriteWholeFile does, each in full and flushed to disk before
// any of them replaces its old file: a full disk or a refused name leaves all the old files. Only a
// rename failing after an earlier one succeeded (the folder changed meanwhile) can leave them mixed.
Status WriteWholeFiles(std::span<const FileContents> files);

// The name made absolute against the current folder.
std::string AbsoluteFileName(const std::string& name);

} // namespace polytint
