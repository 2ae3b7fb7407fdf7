#include "output_replacement.hpp"

#include "common/file_replacement.hpp"
#include "harlib/har_write.hpp"
#include "harlib/time_text.hpp"

namespace hartool {
namespace {

har::Status ReplaceFailure(const std::string& target, const tarnex::ReplaceError& error) {
    if (error.step == tarnex::ReplaceError::Step::Write)
        return har::Status::error("cannot write to disk (probably no space): " + error.Reason());
    return har::Status::error("Can't create file: " + target + " (" + error.Reason() + ")");
}

} // namespace

har::Status ReplaceFile(const std::string& target,
                        const std::function<har::Status(const std::string&)>& write) {
    // The temporary is created new and exclusive by the replacement; `write` opens it again by name
    // (the netCDF library insists on a name) and the replacement flushes and renames it.
    tarnex::FileReplacement replacement;
    if (auto error = replacement.Open(target); error.failed()) return ReplaceFailure(target, error);
    if (auto st = write(replacement.temporary().string()); !st) {
        replacement.Discard();
        return st;
    }
    if (auto error = replacement.Commit(); error.failed()) return ReplaceFailure(target, error);
    return har::Status::ok();
}

har::Status WriteHarOutput(const std::string& target, har::HarFileRec& image) {
    return har::WriteHarFile(target, "hartool", har::LocalDateTimeText(), image);
}

} // namespace hartool
