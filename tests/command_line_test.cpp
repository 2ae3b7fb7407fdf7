// Every installed program answers --help, --version and an unknown option the same way, and none of
// them touches a file while doing so.
#include "cli/version.hpp"
#include "test_support/process.hpp"
#include "test_support/temp_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns an empty path when the variable is unset, which the tests stop on. For example, the
// prefix /opt/t gives /opt/t/bin.
fs::path InstalledBinFolder() {
    const char* prefix = std::getenv("TARNEX_INSTALL_PREFIX");
    return prefix ? fs::path(prefix) / "bin" : fs::path();
}

// TARNEX_PROGRAMS is a comma-separated list built into the test. Empty items are dropped, so
// "a,,b," gives {a, b}.
std::set<std::string> ExpectedPrograms() {
    std::set<std::string> names;
    std::istringstream list(TARNEX_PROGRAMS);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.insert(name);
    return names;
}

// Only regular files count, so subfolders in bin are not taken for programs.
std::set<std::string> InstalledPrograms(const fs::path& bin) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(bin))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

// Walks subfolders too and returns paths relative to the folder, so an empty result means nothing
// at all was created anywhere inside.
std::vector<std::string> EverythingIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.push_back(fs::relative(entry.path(), folder).string());
    return found;
}

// An argument and the exit code every program must give for it.
struct Case {
    const char* argument;
    int exit_code;
};

// A run with every folder a program might write to (working folder, home, settings, work and temporary
// folders) inside two fresh folders, and without a display.
tarnex::test::ProcessResult RunQuietly(const fs::path& program, const std::string& argument,
                                       const tarnex::test::TempFolder& work,
                                       const tarnex::test::TempFolder& home) {
    tarnex::test::ProcessOptions options;
    options.working_folder = work.path();
    // Removing the display variables keeps a program from reaching a window system.
    options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARNEX_CONFIG"};
    const std::string h = home.path().string();
    // Every home, settings, data, cache, runtime and temporary variable points at the one home
    // folder, so any file written there is caught by the emptiness check.
    options.set_environment = {{"HOME", h},           {"XDG_CONFIG_HOME", h}, {"XDG_DATA_HOME", h},
                               {"XDG_CACHE_HOME", h}, {"XDG_RUNTIME_DIR", h}, {"QZKEEP", h},
                               {"QZTEMP", h},         {"TMPDIR", h},          {"TEMP", h}};
    return tarnex::test::RunProcess(program.string(), {argument}, options);
}

TEST(CommandLine, EveryProgramIsInstalledWithItsManualPage) {
    const fs::path bin = InstalledBinFolder();
    ASSERT_FALSE(bin.empty()) << "TARNEX_INSTALL_PREFIX not set";
    const std::set<std::string> installed = InstalledPrograms(bin);
    // Programs installed beyond the expected list do not fail this check, but the loop below still
    // requires a manual page for each of them.
    for (const std::string& name : ExpectedPrograms())
        EXPECT_TRUE(installed.count(name)) << name;
    // Every installed program has its manual page.
    for (const std::string& name : installed)
        EXPECT_TRUE(fs::is_regular_file(bin.parent_path() / "share/man/man1" / (name + ".1.gz"))) << name;
}

TEST(CommandLine, HelpVersionAndUnknownOptionOnEveryProgram) {
    const fs::path bin = InstalledBinFolder();
    ASSERT_FALSE(bin.empty()) << "TARNEX_INSTALL_PREFIX not set";
    const Case cases[] = {{"--help", 0}, {"--version", 0}, {"--no-such-option", 1}};
    for (const std::string& name : InstalledPrograms(bin)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + " " + c.argument);
            // Fresh folders for each program and argument, so files left by one run cannot be
            // blamed on the next.
            const tarnex::test::TempFolder work("cli-work"), home("cli-home");
            const auto result = RunQuietly(bin / name, c.argument, work, home);
            EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
            EXPECT_EQ(EverythingIn(work.path()), std::vector<std::string>{});
            EXPECT_EQ(EverythingIn(home.path()), std::vector<std::string>{});
            const std::string argument = c.argument;
            if (argument == "--help") {
                // rfind with start position 0 can only match at position 0, so comparing its
                // result to 0 is a starts-with check.
                EXPECT_EQ(result.out.rfind("Usage: " + name, 0), 0u) << result.out;
                EXPECT_EQ(result.err, "");
            } else if (argument == "--version") {
                EXPECT_EQ(result.out, name + " (TARNEX tools) " + std::string(tarnex::VersionText()) + "\n");
                EXPECT_EQ(result.err, "");
            } else if (name == "exitlev") {
                // Exitlev answers every use but a lone --help or --version with its own usage block.
                EXPECT_NE(result.out.find("USAGE:   EXITLEV n"), std::string::npos) << result.out;
                EXPECT_TRUE(result.out.ends_with("DOS ErrorLevel has been set to 1\n")) << result.out;
            } else {
                // For the unknown option, standard output stays empty and standard error starts
                // with the message, a blank line, then the usage text.
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(result.err.rfind(name + ": unknown option --no-such-option\n\nUsage: " + name, 0),
                          0u)
                    << result.err;
            }
        }
    }
}

} // namespace
