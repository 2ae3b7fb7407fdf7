#pragma once
// Runs a program as a separate process, as a user or a batch file would, and captures what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace tarnex::test {

struct ProcessOptions {
    std::filesystem::path working_folder;       // empty: the test's own
    bool error_into_output = false;             // standard error joins standard output, in order (2>&1)
    long long file_size_limit = 0;              // bytes (RLIMIT_FSIZE, SIGXFSZ ignored); 0: none
    std::vector<std::string> unset_environment; // variables removed for the child
    std::vector<std::pair<std::string, std::string>> set_environment;
};

struct ProcessResult {
    int exit_code = -1; // -1 when the program could not be started or ended by a signal
    std::string out;
    std::string err;
};

// Runs `program` with `args` (program name not included); standard input is /dev/null.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

} // namespace tarnex::test
