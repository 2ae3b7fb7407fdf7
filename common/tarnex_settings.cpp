/*
 * Finds the per-user settings file from the environment, reads it whole under a size limit and
 * looks up Boolean keys in its [TARNEX] section. ReadTarnexSetting chains the steps:
 * TarnexConfigPath picks the path, LoadSettingsFile returns the text or the reason it was not
 * read, WarnOnce reports that reason and FindTarnexBool scans the text line by line. A file that
 * is missing, refused or unreadable yields empty text, so every lookup then gives nothing and
 * callers keep their defaults. Each lookup reads the file again; the only state kept between calls
 * is WarnOnce's set of paths already reported.
 */
#include "tarnex_settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnex {
namespace {

// Blanks and control characters, which includes the CR of CR LF files.
std::string_view Trim(std::string_view text) {
    // Compared as unsigned so UTF-8 bytes above 127 are kept; e.g. "\t on \r" becomes "on".
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Lowers only A to Z by hand, so the result does not depend on the C locale and UTF-8 bytes pass
// unchanged.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return out;
}

// Exactly six words count after lowering, so "YES" and "True" are accepted while "on", "2" or an
// empty value give nothing.
std::optional<bool> ParseBool(std::string_view value) {
    const std::string word = Lower(value);
    if (word == "true" || word == "1" || word == "yes") return true;
    if (word == "false" || word == "0" || word == "no") return false;
    return std::nullopt;
}

// The wording that WarnOnce prints and the settings tests compare word for word, e.g. "Settings
// file /dev/zero ignored: not a regular file".
std::string Problem(const std::filesystem::path& file, std::string_view why) {
    return "Settings file " + file.string() + " ignored: " + std::string(why);
}

// Says once per file why it was not read: a program may look up several settings.
void WarnOnce(const std::filesystem::path& file, const std::string& problem) {
    // Keyed by the path string, so two spellings of one file are reported separately; the mutex
    // lets several threads look up settings at once.
    static std::mutex mutex;
    static std::set<std::string> warned;
    const std::lock_guard lock(mutex);
    // insert gives false for a path already present, which silences every report after the first.
    if (!warned.insert(file.string()).second) return;
    std::cerr << problem << '\n';
}

} // namespace

// An empty variable counts as unset at each step, so TARNEX_CONFIG="" falls through to
// XDG_CONFIG_HOME and then HOME; a named file is used as given.
std::filesystem::path TarnexConfigPath() {
    if (const char* named = std::getenv("TARNEX_CONFIG"); named != nullptr && *named != '\0') return named;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    // E.g. XDG_CONFIG_HOME=/xdg gives /xdg/TARNEX/TARNEX.ini; with only HOME=/home/a it is
    // /home/a/.config/TARNEX/TARNEX.ini.
    return base / "TARNEX" / "TARNEX.ini";
}

SettingsFile LoadSettingsFile(const std::filesystem::path& file) {
    SettingsFile settings;
    // An empty path, which TarnexConfigPath returns when no folder is known, reads nothing and
    // reports nothing.
    if (file.empty()) return settings;
    // Non-blocking, so that opening a FIFO with no writer does not wait; only a regular file is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or missing folder on the way counts as absent; any other failure, such as
        // EACCES, is reported with the system's text.
        if (errno != ENOENT && errno != ENOTDIR) settings.problem = Problem(file, std::strerror(errno));
        return settings;
    }
    struct stat info {};
    // fstat on the open descriptor checks the type and size of the very file that is read, not
    // whatever the name points to later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        settings.problem = Problem(file, "not a regular file");
    } else if (std::uint64_t(info.st_size) > kMaxSettingsBytes) {
        settings.problem = Problem(file, "larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
    } else {
        // One byte more than allowed tells a file that grew since fstat.
        std::string text(kMaxSettingsBytes + 1, '\0');
        std::size_t used = 0;
        // Short reads loop until the buffer is full or read returns 0 at end of file; EINTR
        // repeats the same read.
        while (used < text.size()) {
            const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                settings.problem = Problem(file, std::strerror(errno));
                break;
            }
            if (got == 0) break;
            used += std::size_t(got);
        }
        // used reaches kMaxSettingsBytes + 1 only when the file grew after fstat; it is then
        // refused like an oversized file rather than cut off.
        if (settings.problem.empty() && used > kMaxSettingsBytes)
            settings.problem = Problem(file, "larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
        // On any problem text stays empty, so callers see no settings at all rather than part of a
        // file.
        if (settings.problem.empty()) {
            text.resize(used);
            settings.text = std::move(text);
        }
    }
    ::close(fd);
    return settings;
}

// Tracks whether the latest section header was [TARNEX]; a later header of any other name switches
// matching off again.
std::optional<bool> FindTarnexBool(std::string_view text, std::string_view key) {
    const std::string wanted = Lower(Trim(key));
    bool in_section = false;
    std::optional<bool> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // With no newline left the rest is the last line and text becomes empty, ending the loop,
        // so a final line without a line end is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a ; or # at the start of the trimmed line makes a comment; after a value it stays
        // part of it, so "UseSparse=no ; x" is not a valid value.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A line starting with [ but lacking the closing ], such as "[TARNEX", still ends the
            // current section and opens none.
            in_section = line.size() >= 2 && line.back() == ']' &&
                         Lower(Trim(line.substr(1, line.size() - 2))) == "tarnex";
            continue;
        }
        if (!in_section) continue;
        // Everything after the first = is the value; a line with no = is skipped.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || Lower(Trim(line.substr(0, eq))) != wanted) continue;
        // A value that is none of the words is passed over; an earlier valid one stays.
        if (const auto value = ParseBool(Trim(line.substr(eq + 1)))) found = value;
    }
    return found;
}

std::optional<bool> ReadTarnexBool(const std::filesystem::path& file, std::string_view key) {
    const SettingsFile settings = LoadSettingsFile(file);
    // The search below then runs on empty text and returns nothing.
    if (!settings.problem.empty()) WarnOnce(file, settings.problem);
    return FindTarnexBool(settings.text, key);
}

std::optional<bool> ReadTarnexSetting(std::string_view key) {
    // The path is worked out again on each call, so a changed environment takes effect at once.
    return ReadTarnexBool(TarnexConfigPath(), key);
}

} // namespace tarnex
