// Zonelist on a table of cases, each run twice: as the real program in its own process (what a batch
// file sees: standard output, standard error, exit code) and through Run in this process. Every case
// also checks what is left on disk: the text file, an earlier file left as it was, no stray files.
#include "test_support/child_process.hpp"
#include "test_support/process.hpp"
#include "test_support/scoped_state.hpp"
#include "test_support/v3_fixture.hpp"
#include "zonelist.hpp"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hartest::AddV3;
using hartest::File;
using hartest::V3Dim;
using hartest::V3Header;

// Must match, character for character, the usage text Run prints after each argument or HAR error.
const std::string kUsage = "Zonelist: turns HAR headers AREG[1C] and REGM[2I] into\n"
                           "  text file for use by Regrouper\n"
                           "  example:\n"
                           "Zonelist qarvel.har qarvel.txt\n";

// Expected standard output for such errors: a blank line, "Error: " and the message, a blank line,
// then the usage text.
std::string ErrorReport(const std::string& message) {
    return "\nError: " + message + "\n\n" + kUsage;
}

// Read in binary so that the CR LF line ends are compared exactly.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary, so the text, CR LF included, lands on disk exactly as given.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The expected text file, CR LF line ends.
std::string Listing(const std::vector<std::string>& names, const std::vector<int>& mapping) {
    // For example, names {"A", "B"} and mapping {1, 2, 2, 1} give "2   ! number of aggregated
    // regions, then their names", A, B, "4   ! number of old regions, followed by mapping", 1, 2,
    // 2, 1, each line ending in CR LF.
    std::string out =
        std::to_string(names.size()) + "   ! number of aggregated regions, then their names\r\n";
    for (const auto& n : names)
        out += n + "\r\n";
    out += std::to_string(mapping.size()) + "   ! number of old regions, followed by mapping\r\n";
    for (int m : mapping)
        out += std::to_string(m) + "\r\n";
    return out;
}

// Builds a V3 header called REGM with the given type, sizes and values; cases rename it when they
// need another header.
V3Header V3Mapping(std::string type, std::vector<std::int64_t> sizes, std::vector<double> values) {
    V3Header h;
    h.name = "REGM";
    h.type = std::move(type);
    h.sizes = std::move(sizes);
    h.values = std::move(values);
    return h;
}

const std::vector<std::string> kNames = {"North", "South West", "East"};
// Five old regions mapped onto the three names above; the same values are stored in REGM by
// `Standard` and by the V3 cases.
const std::vector<int> kMapping = {1, 3, 2, 2, 1};

// The flag is passed to File unchanged; the table runs the same content with both values.
File Standard(bool fujitsu) {
    File f(fujitsu);
    f.header1C("AREG", "aggregated regions", kNames, 12);
    f.header2I("REGM", 5, 1, {1, 3, 2, 2, 1});
    return f;
}

struct Case {
    const char* name;
    // An empty result means no in.har is written, as in the missing-file and argument cases.
    std::function<std::optional<File>()> har; // written as in.har when given
    std::vector<std::string> args;            // "{har}", "{txt}", "{dir}" are replaced
    std::optional<std::string> existing_text; // out.txt before the run
    int code;
    std::string out;                 // standard output
    std::string err;                 // standard error
    // A `nullopt` here means out.txt must not exist after the run.
    std::optional<std::string> text; // out.txt after the run; nullopt: must not exist
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string> kTwoArgs = {"{har}", "{txt}"};
const std::string kFinished = "Finished OK, created file: {txt}\n";
const std::string kOld = "earlier good listing\r\n";

// Each row holds the HAR builder, the arguments, any earlier out.txt, the expected exit code,
// stdout, stderr and the out.txt left on disk.
const std::vector<Case> kCases = {
    {"v1_new_fujitsu",
     [] { return Standard(true); },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing(kNames, kMapping)},
    {"v1_old_lahey",
     [] { return Standard(false); },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing(kNames, kMapping)},
    {"v3_mapping_new_fujitsu",
     [] {
         File f(true);
         f.header1C("AREG", "names", kNames, 12);
         AddV3(f, V3Mapping("il", {5}, {1, 3, 2, 2, 1}));
         return f;
     },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing(kNames, kMapping)},
    {"v3_mapping_with_sets_old_lahey",
     [] {
         File f(false);
         // An unrelated V3 header placed before AREG; the case expects success, so REGM must be
         // found by name, not by position.
         V3Header other = V3Mapping("rl", {2}, {0.5, 1.5});
         other.name = "XTRA";
         AddV3(f, other);
         f.header1C("AREG", "names", kNames, 12);
         // A V3 REGM with type "ie", a coefficient and a set dimension must still give the same
         // listing as the plain 2I header.
         V3Header h = V3Mapping("ie", {5}, {1, 3, 2, 2, 1});
         h.coefficient = "MAP";
         h.dims = {V3Dim{"REG", 'k', {"r1", "r2", "r3", "r4", "r5"}, "", 0}};
         AddV3(f, h);
         return f;
     },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing(kNames, kMapping)},
    {"lower_case_header_names",
     [] {
         File f(true);
         // Lower-case header names; the case expects the same listing as with upper-case names.
         f.header1C("areg", "names", kNames, 12);
         f.header2I("regm", 5, 1, {1, 3, 2, 2, 1});
         return f;
     },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing(kNames, kMapping)},
    {"regm_two_columns_uses_first",
     [] {
         File f(true);
         f.header1C("AREG", "names", {"A", "B"}, 4);
         // Values fill the first column first: the 4×2 array holds column 1 = {1, 2, 2, 1} and
         // column 2 = {9, 9, 9, 9}, so only the first column reaches the listing.
         f.header2I("REGM", 4, 2, {1, 2, 2, 1, 9, 9, 9, 9});
         return f;
     },
     kTwoArgs,
     {},
     0,
     kFinished,
     "",
     Listing({"A", "B"}, {1, 2, 2, 1})},
    {"replaces_existing_text_on_success", [] { return Standard(true); }, kTwoArgs, kOld, 0, kFinished, "",
     Listing(kNames, kMapping)},
    {"one_argument",
     [] { return Standard(true); },
     {"{har}"},
     {},
     1,
     ErrorReport("Either one or two parameters are needed"),
     "",
     std::nullopt},
    {"three_arguments",
     [] { return Standard(true); },
     {"{har}", "{txt}", "x"},
     kOld,
     1,
     ErrorReport("Either one or two parameters are needed"),
     "",
     kOld},
    {"no_arguments",
     [] { return std::nullopt; },
     {},
     {},
     1,
     ErrorReport("Either one or two parameters are needed"),
     "",
     std::nullopt},
    {"har_file_missing",
     [] { return std::nullopt; },
     kTwoArgs,
     {},
     1,
     ErrorReport("Cannot locate file: {har}"),
     "",
     std::nullopt},
    {"har_name_is_a_folder",
     [] { return std::nullopt; },
     {"{dir}", "{txt}"},
     {},
     1,
     ErrorReport("Cannot locate file: {dir}"),
     "",
     std::nullopt},
    {"no_areg",
     [] {
         File f(true);
         // Only REGM is present, so the AREG lookup fails first.
         f.header2I("REGM", 2, 1, {1, 1});
         return f;
     },
     kTwoArgs,
     {},
     1,
     ErrorReport("Cannot locate AREG header in file: {har}"),
     "",
     std::nullopt},
    {"areg_of_type_2I",
     [] {
         File f(true);
         f.header2I("AREG", 2, 1, {1, 1});
         return f;
     },
     kTwoArgs, kOld, 1, ErrorReport("AREG header in input file should be type 1C but is \"2I\""), "", kOld},
    {"no_regm_keeps_earlier_text",
     [] {
         // AREG is valid but REGM is absent; the earlier out.txt must survive unchanged.
         File f(false);
         f.header1C("AREG", "names", kNames, 12);
         return f;
     },
     kTwoArgs, kOld, 1, ErrorReport("Cannot locate REGM header in file: {har}"), "", kOld},
    {"regm_of_type_1C",
     [] {
         File f(true);
         f.header1C("AREG", "names", kNames, 12);
         f.header1C("REGM", "names", kNames, 12);
         return f;
     },
     kTwoArgs,
     {},
     1,
     ErrorReport("REGM header in input file should be type 2I but is \"1C\""),
     "",
     std::nullopt},
    {"regm_without_columns",
     [] {
         File f(true);
         f.header1C("AREG", "names", kNames, 12);
         // A 3×0 array; the message quotes the size as "3*0".
         f.header2I("REGM", 3, 0, {});
         return f;
     },
     kTwoArgs, kOld, 1, ErrorReport("REGM header in input file has no columns: size 3*0"), "", kOld},
    {"areg_in_v3_string_type",
     [] {
         File f(true);
         // A V3 string-typed AREG is rejected by the reader, and its whole message, brackets
         // included, is passed through after "Error: ".
         V3Header h = V3Mapping("cl", {3}, {});
         h.name = "AREG";
         AddV3(f, h);
         f.header2I("REGM", 2, 1, {1, 1});
         return f;
     },
     kTwoArgs,
     {},
     1,
     ErrorReport("At header AREG\nCannnot yet process this V3 Data Type \"cl\" at header AREG\n"
                 "v3 string type not yet supported [CouldBeV1Header]\n"
                 "You may need a later program version to read this file [GetHeaderDetails] "
                 "[ReadHeaderFromHarFile:AREG]"),
     "",
     std::nullopt},
    {"regm_v3_three_dims",
     [] {
         File f(true);
         f.header1C("AREG", "names", kNames, 12);
         // A REGM with three dimensions exceeds the reader's limit of two and fails the same way.
         AddV3(f, V3Mapping("il", {2, 1, 2}, {1, 2, 3, 4}));
         return f;
     },
     kTwoArgs, kOld, 1,
     ErrorReport("At header REGM\nCannnot yet process this V3 Data Type \"il\" at header REGM\n"
                 "Number of dimensions 3 exceeds current limit=2 [CouldBeV1Header]\n"
                 "You may need a later program version to read this file [GetHeaderDetails] "
                 "[ReadHeaderFromHarFile:REGM]"),
     "", kOld},
    {"output_folder_missing",
     [] { return Standard(true); },
     {"{har}", "{dir}/no/such/folder/out.txt"},
     {},
     1,
     "",
     "ERROR: Cannot create file \"{dir}/no/such/folder/out.txt\". No such file or directory\n",
     std::nullopt},
    {"output_name_is_a_folder",
     [] { return Standard(true); },
     {"{har}", "{dir}"},
     {},
     1,
     "",
     "ERROR: Cannot create file \"{dir}\". Is a directory\n",
     std::nullopt},
};

// Replaces every occurrence of each key; for example "{dir}/no/such/folder/out.txt" becomes the
// work folder followed by "/no/such/folder/out.txt".
std::string Expand(std::string text, const fs::path& dir) {
    const std::pair<std::string, std::string> keys[] = {
        {"{har}", (dir / "in.har").string()}, {"{txt}", (dir / "out.txt").string()}, {"{dir}", dir.string()}};
    for (const auto& [key, value] : keys)
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// Code -1 marks an outcome that was never filled in.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// The views point into `args`, which outlives the call.
Outcome RunInProcess(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome o;
    o.code = zonelist::Run(views, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Runs the built program named by ZONELIST_EXE as a child and collects its exit code and both
// streams.
Outcome RunProcess(const std::vector<std::string>& args) {
    const tarnex::test::ProcessResult result = tarnex::test::RunProcess(ZONELIST_EXE, args);
    return {result.exit_code, result.out, result.err};
}

// File names only, one level deep; enough to spot a stray temporary file beside out.txt.
std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class ZonelistCases : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(ZonelistCases, OutputFilesAndExitCode) {
    const auto& [c, as_process] = GetParam();
    // The counter gives each test instance its own folder within one process, and the pid
    // separates concurrent test processes.
    static std::atomic<int> counter{0};
    const fs::path root = fs::path(testing::TempDir()) /
                          ("zonelist_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    const fs::path dir = root / "work";
    fs::create_directories(dir);
    if (auto har = c.har()) har->write(dir / "in.har");
    if (c.existing_text) WriteText(dir / "out.txt", *c.existing_text);
    // Snapshot taken after setup and before the run, so the later comparison sees only what the
    // run itself added.
    const auto before = FilesIn(dir);

    std::vector<std::string> args;
    for (const auto& a : c.args)
        args.push_back(Expand(a, dir));
    const Outcome o = as_process ? RunProcess(args) : RunInProcess(args);

    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, Expand(c.out, dir));
    EXPECT_EQ(o.err, Expand(c.err, dir));
    if (c.text) {
        EXPECT_EQ(ReadAll(dir / "out.txt"), *c.text);
    } else {
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
    // Nothing else appears: no temporary file is left behind, success or failure.
    auto after = FilesIn(dir);
    // out.txt is dropped from both sets because its presence and content are checked above; any
    // other difference is a leftover file.
    after.erase("out.txt");
    auto expected = before;
    expected.erase("out.txt");
    EXPECT_EQ(after, expected);
    fs::remove_all(root);
}

// Every case runs twice, for example "one_argument_process" and "one_argument_in_process".
INSTANTIATE_TEST_SUITE_P(Table, ZonelistCases,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_process" : "_in_process");
                         });

// Faults that come from the folder and the system rather than the HAR file: the output is a FIFO or a
// device, the disk is full, the input may not be read, a link is planted at the old temporary name.
class ZonelistFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) / ("zonelist_folder_" + std::to_string(::getpid()));
        // The folder name depends only on the pid, so anything left from an earlier test with the
        // same name is removed first.
        fs::remove_all(root_);
        fs::create_directories(root_);
        Standard(true).write(root_ / "in.har");
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Path(std::string_view name) const { return (root_ / name).string(); }
    fs::path root_;
};

TEST_F(ZonelistFolder, OutputsThatAreNotRegularFilesAreLeftAlone) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    // A link to /dev/null serves as the device output.
    fs::create_symlink("/dev/null", Path("device"));
    for (const char* name : {"fifo", "device"}) {
        // `symlink_status` looks at the entry itself, so an unchanged type shows the FIFO or the
        // link was not replaced by a regular file.
        const auto before = fs::symlink_status(Path(name)).type();
        const Outcome o = RunInProcess({Path("in.har"), Path(name)});
        EXPECT_EQ(o.code, 1) << name;
        EXPECT_EQ(o.err, "ERROR: Cannot create file \"" + Path(name) + "\". Not a regular file\n");
        EXPECT_EQ(fs::symlink_status(Path(name)).type(), before) << name;
    }
    EXPECT_EQ(FilesIn(root_), (std::set<std::string>{"device", "fifo", "in.har"}));
}

TEST_F(ZonelistFolder, FullDiskKeepsTheOldText) {
    WriteText(Path("out.txt"), "old text");
    Outcome o;
    {
        // A 16-byte file size limit is smaller than even the first listing line, so writing fails
        // with "File too large" while the limit is in force; it ends with the block, before the
        // checks.
        const tarnex::test::ScopedFileSizeLimit limit(16);
        o = RunInProcess({Path("in.har"), Path("out.txt")});
    }
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "ERROR: Cannot write file \"" + Path("out.txt") + "\". File too large\n");
    EXPECT_EQ(ReadAll(Path("out.txt")), "old text");
    // Only the original two files remain, so the failed temporary file has been removed.
    EXPECT_EQ(FilesIn(root_), (std::set<std::string>{"in.har", "out.txt"}));
}

TEST_F(ZonelistFolder, PlantedLinksAreNotWrittenThrough) {
    WriteText(Path("victim"), "precious");
    // Links to `victim` planted at names a temporary file might take, and out.txt itself is also
    // such a link.
    for (const char* planted : {"out.txt.tmp~", ".out.txt.tmp"})
        fs::create_symlink(Path("victim"), Path(planted));
    fs::create_symlink(Path("victim"), Path("out.txt"));
    const Outcome o = RunInProcess({Path("in.har"), Path("out.txt")});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(ReadAll(Path("victim")), "precious");
    // On success the link out.txt is replaced by a regular file holding the listing, while
    // `victim` keeps its text.
    EXPECT_FALSE(fs::is_symlink(Path("out.txt")));
    EXPECT_EQ(ReadAll(Path("out.txt")), Listing(kNames, kMapping));
}

// Needs a test run as root, which gives up root for the run.
TEST_F(ZonelistFolder, UnreadableInputNamesTheReason) {
    // The folder is opened to everyone and in.har is readable by its owner only, so the reading
    // step is the one that fails for the unprivileged user.
    fs::permissions(root_, fs::perms(0777));
    fs::permissions(Path("in.har"), fs::perms::owner_read);
    const auto run = tarnex::test::RunAsNobody([&] {
        const Outcome o = RunInProcess({Path("in.har"), Path("out.txt")});
        // Exit code and standard output are joined into one string.
        return std::to_string(o.code) + "\n" + o.out;
    });
    // An empty result means the run could not switch user, so the test is skipped rather than
    // failed.
    if (!run) GTEST_SKIP() << "needs root and the user nobody";
    EXPECT_EQ(run->output, "1\n" + ErrorReport("No such file:" + Path("in.har") +
                                               ": Permission denied [IsWhichLaheyFile] [OpenLaheyFile] "
                                               "[ReadHeaderFromHarFile:AREG]"));
    // The input fails before anything is committed, so out.txt must not appear.
    EXPECT_FALSE(fs::exists(Path("out.txt")));
}

} // namespace
