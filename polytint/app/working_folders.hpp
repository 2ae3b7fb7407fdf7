#pragma once
#include "status.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace polytint {

// The places a working folder may be found in. Each kind has a display name used in the search log;
// for the fixed paths the display name is the path itself.
enum class FolderKind {
    Named = 0,        // "Named Folder": a path given by the caller
    VarTmp = 1,       // "/var/tmp"
    TmpDir = 2,       // "TMPDIR Folder": environment variable TMPDIR
    Temp = 3,         // "TEMP Folder": environment variable TEMP
    SystemDrive = 4,  // "SYSTEMDRIVE": environment variable SYSTEMDRIVE
    QzTemp = 5,       // "QZTEMP Folder": environment variable QZTEMP
    QzKeep = 6,       // "QZKEEP Folder": environment variable QZKEEP
    Tmp = 7,          // "/tmp"
    QzDir = 8,        // "QZDIR Folder": environment variable QZDIR
    Qz = 9,           // "/QZ"
    CurrentDir = 10,  // "Current Directory"
    Application = 11, // "Application Folder": the folder of the program file
    Root = 12,        // "/"
    Home = 13,        // "HOME Folder": environment variable HOME
    User = 14,        // "User Folder": the XDG documents folder
    AppData = 15,     // "AppData Folder": the XDG configuration folder
};

const char* FolderDisplayName(FolderKind kind);

// Where the environment-dependent kinds get their paths from. The default reads the real process
// environment; tests substitute their own.
struct FolderPlaces {
    std::function<std::optional<std::string>(const std::string&)> getenv;
    std::string documents;   // the XDG documents folder, empty when unknown
    std::string app_data;    // the XDG configuration folder
    std::string application; // the folder of the program file
    std::string var_tmp = "/var/tmp";
    std::string tmp = "/tmp";
    std::string qz = "/QZ";
    std::string root = "/";

    static FolderPlaces FromSystem();
};

// The normalised path of a kind (blanks trimmed, one trailing slash removed unless the path is the
// root, made absolute), or empty when the kind has none. An environment variable counts only when set,
// not blank and shorter than 2048 characters.
std::string FolderOfKind(FolderKind kind, const std::string& named_path, const FolderPlaces& places);

bool FolderExists(const std::string& path);

// Folder and name joined with one slash.
std::string JoinPath(const std::string& folder, const std::string& name);

struct FolderSearch {
    bool found = false;
    std::string folder;           // the chosen folder, program subfolder included
    std::vector<std::string> log; // every step of the search, one entry a line
};

// Tries the kinds in order: each candidate must take the subfolder (created with its parents when
// missing) and a test file created, closed and deleted in it. Candidates from QZTEMP and QZKEEP are
// never refused for their names.
FolderSearch FindWritableFolder(std::span<const FolderKind> kinds, const std::string& named_path,
                                const std::string& subfolder, const std::string& test_file_name,
                                bool check_ascii, bool check_spaces, std::size_t max_length,
                                const FolderPlaces& places);

struct WorkingFolders {
    std::string temp_dir;
    std::string keep_dir;
    std::string log; // the TEMP search's log, lines separated by CR LF
};

// Finds the KEEP folder (settings) and then the TEMP folder (work files) for a program, each with the
// subfolder QZKEEP/<program> or QZTEMP/<program>. When either has none the failure is fatal, its
// message the search's log with lines separated by CR LF; help topics above 0 add a line to it.
Result<WorkingFolders> GetTempAndKeepDirs(const std::string& program_name, const std::string& test_file_name,
                                          const FolderPlaces& places, int keep_help_topic = 0,
                                          int temp_help_topic = 0);

// Refuses a file chosen in a file dialog that lies in a folder that cannot be reached (an input
// error with the message to show).
Status CheckFolderAccessible(const std::string& chosen_file);

} // namespace polytint
