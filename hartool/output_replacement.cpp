#include "output_replacement.hpp"

#include "harlib/file_replacement.hpp"
#include "harlib/har_write.hpp"
#include "harlib/time_text.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hartool {

har::Status ReplaceFile(const std::string& target,
                        const std::function<har::Status(const std::string&)>& write) {
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return har::Status::error("Can't create file: " + target + " (not a regular file)");
    const std::string temporary = har::TemporaryNameFor(target);
    auto abandon = [&](har::Status st) {
        std::remove(temporary.c_str());
        return st;
    };
    if (auto st = write(temporary); !st) return abandon(std::move(st));
    if (!har::SyncToDisk(temporary))
        return abandon(har::Status::error("cannot write to disk (probably no space)"));
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(
            har::Status::error("Can't create file: " + target + " (" + std::strerror(errno) + ")"));
    return har::Status::ok();
}

har::Status WriteHarOutput(const std::string& target, har::HarFileRec& image) {
    return har::WriteHarFile(target, "hartool", har::LocalDateTimeText(), image);
}

} // namespace hartool
