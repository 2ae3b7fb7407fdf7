#pragma once
// Runs the combar program as a process in a folder of its own and reads back what it wrote.

#include "harlib/har_read.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace combartest {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `combar args...` with `dir` as the working folder; standard output and error together.
inline ProcessResult RunCombarProcess(const std::filesystem::path& dir,
                                      const std::vector<std::string>& args) {
    std::string command = "cd " + Quote(dir.string()) + " && " + Quote(COMBAR_EXE);
    for (const auto& arg : args)
        command += " " + Quote(arg);
    command += " 2>&1 </dev/null";
    ProcessResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A fresh, empty folder under the system's temporary folder, removed on destruction.
class TempDir {
  public:
    explicit TempDir(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() /
                ("combar_test_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The header of an image by (normalised) name, or null.
inline const har::HeaderRec* FindHeader(const har::HarFileRec& image, const std::string& name) {
    std::string wanted = name;
    wanted.resize(4, ' ');
    for (const auto& header : image.Headers)
        if (header && header->Name == wanted) return header.get();
    return nullptr;
}

inline std::vector<float> Values(const har::HeaderRec& header) {
    const auto values = header.HeadMat.values();
    return std::vector<float>(values.begin(), values.end());
}

inline std::vector<std::string> Strings(const har::PStrVec& strings) {
    std::vector<std::string> list;
    for (std::size_t i = 1; i < strings.size(); ++i)
        list.push_back(strings[i]);
    return list;
}

} // namespace combartest
