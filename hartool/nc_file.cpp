/*
 * Wraps a netCDF file id so that only one owner closes it. An id of -1 means no file; moves hand
 * the id over and leave -1 behind. The destructor closes silently, while Close reports the
 * library's error. Create and Open first close any file already held, and store the new id only on
 * success.
 */
#include "nc_file.hpp"

#include <netcdf.h>
#include <utility>

namespace hartool {

har::Status NcStatus(int code, std::string_view routine) {
    if (code == NC_NOERR) return har::Status::ok();
    return har::Status::error(nc_strerror(code)).tag(routine);
}

NcFile::~NcFile() {
    if (id_ >= 0) (void)nc_close(id_);
}

NcFile::NcFile(NcFile&& other) noexcept : id_(std::exchange(other.id_, -1)) {}

NcFile& NcFile::operator=(NcFile&& other) noexcept {
    if (this != &other) {
        if (id_ >= 0) (void)nc_close(id_);
        id_ = std::exchange(other.id_, -1);
    }
    return *this;
}

har::Status NcFile::Create(const std::string& name) {
    if (auto st = Close(); !st) return st;
    int id = -1;
    if (auto st = NcStatus(nc_create(name.c_str(), NC_NETCDF4 | NC_CLOBBER, &id), "nc_create:" + name); !st)
        return st;
    id_ = id;
    return har::Status::ok();
}

har::Status NcFile::Open(const std::string& name) {
    if (auto st = Close(); !st) return st;
    int id = -1;
    if (auto st = NcStatus(nc_open(name.c_str(), NC_NOWRITE, &id), "nc_open:" + name); !st) return st;
    id_ = id;
    return har::Status::ok();
}

har::Status NcFile::Close() {
    if (id_ < 0) return har::Status::ok();
    // The id is cleared before the call, so even a failed close leaves the object closed and the
    // destructor does not close it again.
    const int code = nc_close(std::exchange(id_, -1));
    return NcStatus(code, "nc_close");
}

} // namespace hartool
