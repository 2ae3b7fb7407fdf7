// Recognising the framing of a file and opening it for record reading.

#include "harlib/fortran_records.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace har {
namespace {

// "No such file:NAME"; when the file is there but may not be read, with the system's reason.
Status CannotOpen(std::string_view prefix, const std::string& name) {
    const int error = errno;
    std::string message = std::string(prefix) + name;
    if (error != ENOENT && error != EISDIR) message += std::string(": ") + std::strerror(error);
    return Status::error(std::move(message));
}

// Moves over the data of a record during detection. Only whether the bytes are there matters, so
// they are skipped rather than read; a record claiming more than the file holds fails as the read
// would.
Status SkipRecordData(RecordFile& file, std::int64_t length) {
    const std::int64_t left = file.remaining();
    if (left >= 0 && length > left) return Status::error("Unexpected end-of-file").tag("FileRead");
    return file.Skip(length);
}

// Up to 5 records in the Old Lahey framing, the first 4 bytes long. The file is positioned after
// the marker byte.
bool LooksLikeLahey(RecordFile& file) {
    for (int i = 1; i <= 5; ++i) {
        auto marker = GetRecLenA(file);
        if (!marker) return false;
        if (marker->eof) return i > 1;
        if (marker->length > MaxHarBuf || (i == 1 && marker->length != 4)) return false;
        if (!SkipRecordData(file, marker->length)) return false;
        if (!ChkRecLen(file, marker->check)) return false;
    }
    return true;
}

Status CheckFujitsu(RecordFile& file, const std::string& name) {
    for (int j = 1; j <= 5; ++j) {
        auto marker = FujiGetRecLen(file);
        if (!marker) return std::move(marker).status();
        if (marker->eof) {
            if (j > 1) return Status::ok();
            return Status::error("Strange? Empty file:" + name);
        }
        if (marker->length > MaxHarBuf) return Status::error("File record too long");
        if (j == 1 && marker->length != 4) return Status::error("First record not length 4");
        if (auto st = SkipRecordData(file, marker->length); !st) return st;
        if (auto st = FujiChkRecLen(file, marker->length); !st) return st;
    }
    return Status::ok();
}

Result<bool> DetectFlavour(const std::string& name) {
    RecordFile file;
    if (!file.OpenRead(name)) return CannotOpen("No such file:", name);
    std::array<std::byte, 1> first{};
    auto got = file.Read(first);
    if (!got) return std::move(got).status();
    if (*got == 0) return Status::error("Empty file:" + name);
    if (first[0] == LaheyFileMarker && LooksLikeLahey(file)) return false;

    if (!file.OpenRead(name)) return CannotOpen("Strange? No such file:", name);
    if (auto st = CheckFujitsu(file, name); !st) return st;
    return true;
}

} // namespace

Result<bool> IsWhichLaheyFile(const std::string& name) {
    return DetectFlavour(name).tag("IsWhichLaheyFile");
}

Status IsLaheyFile(const std::string& name) {
    auto flavour = IsWhichLaheyFile(name);
    if (!flavour) return std::move(flavour).status();
    return Status::ok();
}

Result<bool> OpenLaheyFile(RecordFile& file, const std::string& name) {
    struct stat info {};
    const std::int64_t size_kb = ::stat(name.c_str(), &info) == 0 ? std::int64_t(info.st_size) / 1024 : 0;

    auto flavour = IsWhichLaheyFile(name);
    if (!flavour) return std::move(flavour).status().tag("OpenLaheyFile");
    const bool IsFujitsu = *flavour;

    if (!file.OpenRead(name)) return CannotOpen("No such file:", name).tag("OpenLaheyFile");
    file.set_skip_by_reading(size_kb >= SkipByReadingKB);
    if (IsFujitsu) return true;

    std::array<std::byte, 1> first{};
    auto got = file.Read(first);
    if (!got) {
        (void)file.Close();
        return std::move(got).status().tag("OpenLaheyFile");
    }
    if (*got == 0 || first[0] != LaheyFileMarker) {
        (void)file.Close();
        return Status::error(*got == 0 ? "Empty file" : "Not a Lahey file").tag("OpenLaheyFile");
    }
    return false;
}

} // namespace har
