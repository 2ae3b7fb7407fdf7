#pragma once
// Runs the combar program as a process in a folder of its own and reads back what it wrote.

#include "harlib/har_read.hpp"
#include "test_support/process.hpp"
#include "test_support/temp_folder.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace combartest {

using tarnex::test::ProcessResult;
// Runs `combar args...` with `dir` as the working folder; standard output and error together.
inline ProcessResult RunCombarProcess(const std::filesystem::path& dir,
                                      const std::vector<std::string>& args) {
    tarnex::test::ProcessOptions options;
    options.working_folder = dir;
    options.error_into_output = true;
    return tarnex::test::RunProcess(COMBAR_EXE, args, options);
}

using TempDir = tarnex::test::TempFolder;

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
