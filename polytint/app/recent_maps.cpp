/*
 * Keeps the recent-maps list in memory between loading and saving it in the settings file. SetUp
 * sizes the list and fills it from the file, Add reorders it, and Finish writes it back. The
 * file-existence test and the name comparison are injected, and both loading and saving use them.
 */
#include "recent_maps.hpp"

#include "ini_file.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace polytint {
namespace {

const char* const kSection = "MRUFiles";

bool RegularFileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// The casts to unsigned char keep bytes above 127 valid arguments for toupper.
bool SameAsciiName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

RecentMaps::RecentMaps() : RecentMaps(RegularFileExists, SameAsciiName) {}

RecentMaps::RecentMaps(FileExists file_exists, SameName same_name)
    : file_exists_(std::move(file_exists)), same_name_(std::move(same_name)) {}

void RecentMaps::SetUp(int maximum, std::string ini_name) {
    // The maximum is clamped: -5 gives no entries and 100 gives 60. Unused slots hold empty
    // strings.
    entries_.assign(static_cast<std::size_t>(std::clamp(maximum, 0, kMaxEntries)), std::string());
    ini_name_ = std::move(ini_name);
    IniFile ini;
    ini.Load(ini_name_);
    std::size_t next = 0;
    // Accepted names are packed from the front, so skipped keys leave no gaps: if MRU1 is missing
    // and MRU2 is "a", entries_[0] becomes "a".
    for (int a = 1; a <= MaxMRU(); ++a) {
        const std::string name = ini.Value(kSection, "MRU" + std::to_string(a));
        if (name.empty() || !file_exists_(name)) continue;
        const bool taken = std::any_of(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(next),
                                       [&](const std::string& e) { return same_name_(e, name); });
        if (taken) continue;
        entries_[next++] = name;
    }
}

void RecentMaps::Add(const std::string& file_name) {
    if (entries_.empty()) return;
    // A name that is not yet listed starts from the last slot, so the shift overwrites the oldest
    // entry. With [A,B,C], adding B gives [B,A,C] and adding D gives [D,A,B].
    std::size_t a = entries_.size() - 1;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        if (same_name_(entries_[p], file_name)) {
            a = p;
            break;
        }
    }
    // The loop stops at 1 so the unsigned index never wraps below zero. When a is 0, nothing is
    // shifted.
    for (std::size_t i = a; i >= 1; --i)
        entries_[i] = entries_[i - 1];
    entries_[0] = file_name;
}

Status RecentMaps::Finish() const {
    if (ini_name_.empty()) return Status::Ok();
    IniFile ini;
    // Loading first keeps the file's other sections and keys.
    ini.Load(ini_name_);
    int written = 0;
    for (const auto& name : entries_) {
        if (name.empty() || !file_exists_(name)) continue;
        ++written;
        ini.SetValue(kSection, "MRU" + std::to_string(written), name);
    }
    return ini.Save(ini_name_);
}

} // namespace polytint
