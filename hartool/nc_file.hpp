#pragma once
// The netCDF C library at its boundary: a file handle closed by its owner, and the library's status codes
// turned into Status with the library's own text.
#include "harlib/status.hpp"

#include <string>
#include <string_view>

namespace hartool {

// Success for NC_NOERR; otherwise nc_strerror's text tagged with `routine`.
har::Status NcStatus(int code, std::string_view routine);

class NcFile {
  public:
    NcFile() = default;
    ~NcFile();
    NcFile(NcFile&& other) noexcept;
    NcFile& operator=(NcFile&& other) noexcept;
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    // A new netCDF-4 file (an existing one is replaced).
    har::Status Create(const std::string& name);
    // An existing file of any netCDF format, for reading.
    har::Status Open(const std::string& name);
    // Closes the file, reporting a failure to finish writing it; closing a closed file does nothing.
    har::Status Close();

    int id() const noexcept { return id_; }

  private:
    int id_ = -1;
};

} // namespace hartool
