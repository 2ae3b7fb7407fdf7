/*
 * Finds writable folders for the program's kept files and its work files by trying candidate
 * places in a fixed order. FolderPlaces carries the environment lookup and the system paths, so
 * the search can run on substitutes. FolderOfKind turns one candidate kind into a trimmed absolute
 * path. FindWritableFolder checks each path, creates the program's subfolder and proves it
 * writable with a test file, logging every step. GetTempAndKeepDirs runs the search for keep
 * folders first, then for temp folders, and turns a failed search into a fatal error that carries
 * that log.
 */
#include "working_folders.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace polytint {
namespace fs = std::filesystem;

namespace {

// Environment values of 2048 characters or more are treated as unset.
constexpr std::size_t kMaxEnvLength = 2048;
const char* const kLineBreak = "\r\n";

// Only spaces and tabs are stripped, and all-blank text becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Returns the value untrimmed. A missing lookup, an unset or blank variable, or one too long all
// give empty text, which the search logs as not defined.
std::string EnvValue(const FolderPlaces& places, const std::string& name) {
    if (!places.getenv) return {};
    const auto value = places.getenv(name);
    if (!value || Trim(*value).empty() || value->size() >= kMaxEnvLength) return {};
    return *value;
}

std::optional<std::string> RealGetenv(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

// The documents folder as the XDG user-dirs file names it ("$HOME/..." or an absolute path).
std::string XdgDocumentsFolder(const std::string& home, const std::string& config_home) {
    // A missing file leaves the stream failed, so the loop never runs and the default applies.
    std::ifstream in(config_home + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // rfind at position 0 is a prefix test, so only lines starting with the key count.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Only an absolute result is taken; anything else lets later lines or the default decide.
        if (!value.empty() && value.front() == '/') return value;
    }
    // With no home there is no default either.
    return home.empty() ? std::string() : home + "/Documents";
}

} // namespace

const char* FolderDisplayName(FolderKind kind) {
    static constexpr std::array<const char*, 16> kNames = {"Named Folder",
                                                           "/var/tmp",
                                                           "TMPDIR Folder",
                                                           "TEMP Folder",
                                                           "SYSTEMDRIVE",
                                                           "QZTEMP Folder",
                                                           "QZKEEP Folder",
                                                           "/tmp",
                                                           "QZDIR Folder",
                                                           "/QZ",
                                                           "Current Directory",
                                                           "Application Folder",
                                                           "/",
                                                           "HOME Folder",
                                                           "User Folder",
                                                           "AppData Folder"};
    // Indexed by the enum's numeric value, so the table's order has to follow FolderKind's. at()
    // throws std::out_of_range past the sixteenth entry.
    return kNames.at(static_cast<std::size_t>(kind));
}

// Fills the places from the running system. var_tmp, tmp, qz and root are not set here and keep
// the struct's own values.
FolderPlaces FolderPlaces::FromSystem() {
    FolderPlaces places;
    places.getenv = RealGetenv;
    const std::string home = RealGetenv("HOME").value_or("");
    std::string config_home = RealGetenv("XDG_CONFIG_HOME").value_or("");
    // If XDG_CONFIG_HOME is unset, this falls back to $HOME/.config; with no HOME either, app_data
    // stays empty.
    if (config_home.empty() && !home.empty()) config_home = home + "/.config";
    places.app_data = config_home;
    const std::string documents = RealGetenv("XDG_DOCUMENTS_DIR").value_or("");
    places.documents = !documents.empty() ? documents : XdgDocumentsFolder(home, config_home);
    std::error_code ec;
    // The executable's folder comes from the /proc/self/exe link. If the link cannot be read,
    // application stays empty and that candidate counts as not defined.
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) places.application = exe.parent_path().string();
    return places;
}

// Every kind ends in the same cleanup: trim, drop one trailing slash unless the path is just "/",
// trim again, make absolute against the current folder, then normalise. " tmp/ " becomes "tmp" and
// then "<current folder>/tmp"; "/a/b/../c/" becomes "/a/c". Empty text at any step means not
// defined.
std::string FolderOfKind(FolderKind kind, const std::string& named_path, const FolderPlaces& places) {
    std::string raw;
    switch (kind) {
    case FolderKind::Named:
        raw = named_path;
        break;
    case FolderKind::VarTmp:
        raw = places.var_tmp;
        break;
    case FolderKind::TmpDir:
        raw = EnvValue(places, "TMPDIR");
        break;
    case FolderKind::Temp:
        raw = EnvValue(places, "TEMP");
        break;
    case FolderKind::SystemDrive:
        raw = EnvValue(places, "SYSTEMDRIVE");
        break;
    case FolderKind::QzTemp:
        raw = EnvValue(places, "QZTEMP");
        break;
    case FolderKind::QzKeep:
        raw = EnvValue(places, "QZKEEP");
        break;
    case FolderKind::Tmp:
        raw = places.tmp;
        break;
    case FolderKind::QzDir:
        raw = EnvValue(places, "QZDIR");
        break;
    case FolderKind::Qz:
        raw = places.qz;
        break;
    case FolderKind::CurrentDir: {
        std::error_code ec;
        // An error leaves an empty path, so this candidate is then not defined.
        raw = fs::current_path(ec).string();
        break;
    }
    case FolderKind::Application:
        raw = places.application;
        break;
    case FolderKind::Root:
        raw = places.root;
        break;
    case FolderKind::Home:
        raw = EnvValue(places, "HOME");
        break;
    case FolderKind::User:
        raw = places.documents;
        break;
    case FolderKind::AppData:
        raw = places.app_data;
        break;
    }
    raw = Trim(raw);
    if (raw.empty()) return {};
    if (raw != "/" && raw.back() == '/') raw.pop_back();
    raw = Trim(raw);
    if (raw.empty()) return {};
    std::error_code ec;
    auto absolute = fs::absolute(raw, ec);
    // If the path cannot be made absolute, the trimmed text is used as it is.
    if (ec) return raw;
    std::string result = absolute.lexically_normal().string();
    // Normalising can leave a trailing slash, as "/a/." gives "/a/". It is dropped, except for "/"
    // itself.
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

// Any filesystem error counts as not a folder.
bool FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// "/" with "x" gives "/x"; "/tmp" with "x" gives "/tmp/x".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Returns at the first candidate that passes, with its subfolder as the result. Candidates that
// fail only add to the log, so the log shows each one tried in order. A max_length of 0 turns the
// length check off.
FolderSearch FindWritableFolder(std::span<const FolderKind> kinds, const std::string& named_path,
                                const std::string& subfolder, const std::string& test_file_name,
                                bool check_ascii, bool check_spaces, std::size_t max_length,
                                const FolderPlaces& places) {
    FolderSearch search;
    auto& log = search.log;
    for (const FolderKind kind : kinds) {
        const std::string name = FolderDisplayName(kind);
        const std::string path = FolderOfKind(kind, named_path, places);
        if (path.empty()) {
            log.push_back(name + " is not defined");
            continue;
        }
        log.push_back(name + " is set to " + path + (FolderExists(path) ? " (exists)" : " (does not exist)"));
        // The name checks are skipped for the QZTEMP and QZKEEP candidates.
        if (kind != FolderKind::QzTemp && kind != FolderKind::QzKeep) {
            // Bytes below 0x20 or above 0x7E fail, so control characters are rejected along with
            // non-ASCII ones.
            if (check_ascii && std::any_of(path.begin(), path.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E;
                })) {
                log.emplace_back("Problem: directory name contained one or more non-ASCII characters");
                continue;
            }
            if (check_spaces && path.find(' ') != std::string::npos) {
                log.emplace_back("Problem: directory name contained one or more spaces");
                continue;
            }
            if (max_length > 0 && path.size() > max_length) {
                log.emplace_back("Problem: directory name is too long");
                continue;
            }
        }
        const std::string dir = JoinPath(path, subfolder);
        const bool existed = FolderExists(dir);
        log.push_back("   Subdirectory " + dir + (existed ? " exists" : " does not exist"));
        if (!existed) {
            std::error_code ec;
            // create_directories also makes any missing parents. Success is judged by the folder
            // existing afterwards, not by the call alone.
            fs::create_directories(dir, ec);
            if (ec || !FolderExists(dir)) {
                log.push_back("   Could not create subdirectory " + dir);
                continue;
            }
            log.push_back("   Created subdirectory " + dir);
        }
        const std::string test_file = JoinPath(dir, test_file_name);
        bool written = false;
        {
            // Writing is proven by creating the file, closing it without failure, and then
            // removing it.
            std::ofstream probe(test_file, std::ios::binary | std::ios::trunc);
            written = static_cast<bool>(probe);
            probe.close();
            written = written && !probe.fail();
        }
        std::error_code ec;
        // remove returns false when nothing was removed, so a test file that vanished also counts
        // as a failure.
        if (written) written = fs::remove(test_file, ec) && !ec;
        if (written) {
            log.push_back("   Successfully created file " + test_file_name + " in subdirectory " + dir);
            search.found = true;
            search.folder = dir;
            return search;
        }
        log.push_back("   Could not create file " + test_file_name + " in subdirectory " + dir);
    }
    return search;
}

namespace {

// Lines are joined with CRLF between them and none at the end; no lines gives empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kLineBreak;
        text += lines[i];
    }
    return text;
}

// The message is the first line, a blank, "Error log was:", the log, and a blank. A hint about the
// variable follows only when the variable was not set, and a pointer to the help only for a
// positive topic.
std::string FatalMessage(const std::string& first_line, const std::vector<std::string>& log,
                         const std::string& variable, bool variable_set, int help_topic) {
    std::vector<std::string> lines{first_line, "", "Error log was:"};
    lines.insert(lines.end(), log.begin(), log.end());
    lines.emplace_back("");
    if (!variable_set)
        lines.push_back("You might be able to overcome the problem by setting a " + variable +
                        " environment variable.");
    if (help_topic > 0) lines.emplace_back("Please study the online help for more information.");
    return JoinLines(lines);
}

} // namespace

// The keep folder is searched first, and if that fails the temp search never runs. Keep candidates
// get no name checks; temp candidates must be printable ASCII, without spaces and at most 50
// characters long. With program name "polytint" the subfolders are QZKEEP/polytint and
// QZTEMP/polytint.
Result<WorkingFolders> GetTempAndKeepDirs(const std::string& program_name, const std::string& test_file_name,
                                          const FolderPlaces& places, int keep_help_topic,
                                          int temp_help_topic) {
    const std::string keep_sub = program_name.empty() ? "QZKEEP" : "QZKEEP/" + program_name;
    const std::string temp_sub = program_name.empty() ? "QZTEMP" : "QZTEMP/" + program_name;

    static constexpr std::array kKeepKinds{FolderKind::QzKeep, FolderKind::User, FolderKind::Home,
                                           FolderKind::Root};
    static constexpr std::array kTempKinds{FolderKind::QzTemp, FolderKind::TmpDir, FolderKind::Temp,
                                           FolderKind::Tmp, FolderKind::VarTmp};

    // Read before the search, so the fatal message suggests setting QZKEEP only when it is not
    // already set.
    const bool keep_set = !EnvValue(places, "QZKEEP").empty();
    const auto keep = FindWritableFolder(kKeepKinds, "", keep_sub, test_file_name, false, false, 0, places);
    if (!keep.found)
        return Status::Failure(
            ErrorKind::Fatal, FatalMessage("FATAL ERROR: Cannot locate writeable KEEP directory for INI file",
                                           keep.log, "QZKEEP", keep_set, keep_help_topic));
    const bool temp_set = !EnvValue(places, "QZTEMP").empty();
    const auto temp = FindWritableFolder(kTempKinds, "", temp_sub, test_file_name, true, true, 50, places);
    if (!temp.found)
        return Status::Failure(
            ErrorKind::Fatal,
            FatalMessage("FATAL ERROR: Cannot locate writeable TEMP directory for work files", temp.log,
                         "QZTEMP", temp_set, temp_help_topic));
    WorkingFolders result;
    result.keep_dir = keep.folder;
    result.temp_dir = temp.folder;
    // Only the temp search's log is kept with the result.
    result.log = JoinLines(temp.log);
    return result;
}

// A name without a folder part gives an empty folder and passes. Otherwise the folder must exist,
// or an input error naming it is returned.
Status CheckFolderAccessible(const std::string& chosen_file) {
    std::string folder = fs::path(chosen_file).parent_path().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder = Trim(folder);
    if (folder.empty() || FolderExists(folder)) return Status::Ok();
    return Status::InputError(std::string("Problem: folder ") + kLineBreak + "\"" + folder +
                              "\" cannot be accessed." + kLineBreak +
                              "Maybe due to Asian characters in folder name.");
}

} // namespace polytint
