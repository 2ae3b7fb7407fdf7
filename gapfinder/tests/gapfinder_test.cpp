// Gapfinder run as a process on small files built by the test-side HAR builder.
#include "arithmat7.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"
#include "harlib/tarnex_settings.hpp"
#include "test_support/child_process.hpp"
#include "test_support/har_fixture.hpp"
#include "test_support/har_test_util.hpp"
#include "test_support/process.hpp"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using hartest::File;
using hartest::Rec;

// The usage text word for word, since the error cases compare the whole of standard output with
// exact strings that end in it.
const std::string Usage = "Gapfinder: computes differences between matching real matrices on two HAR files.\n"
                          "  example:\n"
                          "Gapfinder OLD1.HAR OLD2.HAR DIFFS.HAR P\n"
                          "  above,\n"
                          "OLD1.HAR and OLD2.HAR are the 2 existing input files.\n"
                          "DIFFS.HAR is the new output file.\n"
                          "The last parameter must consist of either P or D:\n"
                          "  P for percent changes\n"
                          "  D for ordinary changes\n"
                          "Gapfinder seeks \"matching\" real matrices [ie, same header and dimension]\n"
                          "in the two files, and writes corresponding matrices of ordinary or percent\n"
                          "changes to the output file.\n";

struct RunResult {
    int code = -1;
    std::string out;
};

// Runs the program with a file-size limit (0 = none); standard output is captured.
RunResult RunGapfinder(const std::vector<std::string>& args, long long file_size_limit = 0) {
    // A limit of 0 sets no file-size limit; the child's exit code and captured standard output are
    // all the tests look at.
    tarnex::test::ProcessOptions options;
    options.file_size_limit = file_size_limit;
    const tarnex::test::ProcessResult result = tarnex::test::RunProcess(GAPFINDER_EXE, args, options);
    return {result.exit_code, result.out};
}

class GapfinderTest : public ::testing::Test {
  protected:
    // Each pair is built to reach one branch of the matching rules, so only ABC, DIV0 and SPRS
    // give differences and the output holds 3 headers.
    void SetUp() override {
        File one(true), two(false);
        // Lower case with no padding against upper case with a trailing blank: both normalise to
        // "ABC " and so match.
        one.headRL("abc", {2}, {5, 4});
        two.headRL("ABC ", {2}, {4, 5});
        // Zero divisors: in P mode 7 against 0 gives 0, and 0 against 3 gives (0 - 3) * 100 / 3 =
        // -100.
        one.headRL("DIV0", {2}, {7, 0});
        two.headRL("DIV0", {2}, {0, 3});
        // Twelve values each but sizes 3x4 against 4x3, so the sizes differ and the pair is
        // skipped.
        one.headRL("SIZE", {3, 4}, std::vector<float>(12, 1));
        two.headRL("SIZE", {4, 3}, std::vector<float>(12, 2));
        // A real array against a character one is skipped, since both must be of type RE.
        one.headRL("TYPE", {1}, {1});
        two.header1C("TYPE", "strings", {"x"}, 4);
        // Arrays with a zero size are skipped even though the sizes agree.
        one.headRL("ZERO", {0}, {});
        two.headRL("ZERO", {0}, {});
        // No partner in the second file, so nothing is written for it.
        one.headRL("ONLY", {1}, {1});
        // All but the last value are 0 on one side and all are 0 on the other: a mostly empty
        // array that must still come out stored whole.
        std::vector<float> mostly_zero(10, 0.0f), base(10, 0.0f);
        mostly_zero[9] = 5;
        one.headRL("SPRS", {10}, mostly_zero);
        two.headRL("SPRS", {10}, base);
        two.headRL("ABC", {2}, {100, 100}); // only the first match counts
        one.write(dir.file("one.har"));
        two.write(dir.file("two.har"));
    }
    std::string One() const { return dir.file("one.har"); }
    std::string Two() const { return dir.file("two.har"); }
    std::string Out() const { return dir.file("diff.har"); }
    // Holds every file a test makes; the directory counts further down count its entries.
    hartest::TempDir dir;
};

// Copies the values into a vector so that whole arrays can be compared with EXPECT_EQ.
std::vector<float> Values(const har::HeaderRec& h) {
    return {h.HeadMat.values().begin(), h.HeadMat.values().end()};
}

// Lower-case "d" is taken as D, since Run turns the mode to upper case; A = {5, 4} and B = {4, 5}
// give {25, -20} in P mode, (5 - 4) * 100 / 4 and (4 - 5) * 100 / 5.
TEST_F(GapfinderTest, DifferencesOfMatchingRealArrays) {
    const struct {
        const char* mode;
        const char* heading;
        std::vector<float> abc, div0;
    } cases[] = {
        {"P", "Calculating percentage differences", {25, -20}, {0, -100}},
        {"d", "Calculating ordinary change differences", {1, -1}, {7, -3}},
    };
    for (const auto& c : cases) {
        const RunResult run = RunGapfinder({One(), Two(), Out(), c.mode});
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.out, std::string(c.heading) + "\nOpened HAR file " + One() + "\nOpened HAR file " +
                               Two() + "\n3 headers written to new file " + Out() + "\n");
        ASSERT_EQ(hartest::ReadBytes(Out()).at(0), 0xFD); // Old Lahey
        har::HarFilePtr diff;
        ASSERT_TRUE(har::ReadHarFile(Out(), diff));
        ASSERT_EQ(diff->NumHeaders(), 3);
        // The first file's "abc" comes out under its normalised name.
        EXPECT_EQ(diff->Headers[0]->Name, "ABC ");
        EXPECT_EQ(diff->Headers[0]->LongName, "real array");
        EXPECT_EQ(Values(*diff->Headers[0]), c.abc);
        EXPECT_EQ(Values(*diff->Headers[1]), c.div0);
        EXPECT_EQ(diff->Headers[2]->Name, "SPRS");
        // Run sets the sparse percentage to 100, so even the mostly zero SPRS is stored FULL.
        for (const auto& h : diff->Headers)
            EXPECT_EQ(h->StoreMethod, "FULL") << h->Name;
        EXPECT_EQ(diff->XXCR->StringRec[1], "Gapfinder");
        // One inherited line plus the two lines Run hands over as history.
        ASSERT_EQ(diff->XXHS->NumStrings, 3);
        EXPECT_EQ(diff->XXHS->StringRec[1], "no previous history");
        EXPECT_EQ(diff->XXHS->StringRec[2], "This file was created by the command:");
        const std::string command =
            "Gapfinder " + One() + " " + Two() + " " + Out() + " " + (c.mode[0] == 'P' ? "P" : "D");
        // The stored line holds only the first 60 characters of the command, which the long
        // temporary paths exceed; the mode in it is upper case even for "d".
        EXPECT_EQ(diff->XXHS->StringRec[3], command.substr(0, 60));
    }
}

TEST_F(GapfinderTest, ArgumentAndInputErrors) {
    // A short text file that is not a Header Array file.
    hartest::WriteBytes(dir.file("text.har"), {'h', 'e', 'l', 'l', 'o', '\n'});
    File bad(true);
    // A header whose data type ZZ the reader does not recognise.
    bad.name("BADD").desc("ZZ", "FULL", "x", {2, 1, 1});
    bad.write(dir.file("bad.har"));
    const std::string missing = dir.file("missing.har");
    const std::string calc = "Calculating percentage differences\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{One(), Two(), Out()}, "\nError: Too few parameters - 4 are needed\n\n" + Usage},
        {{One(), Two(), Out(), "P", "X"}, "\nError: Too many parameters - 4 only are needed\n\n" + Usage},
        {{missing, Two(), Out(), "P"}, "\nError: Cannot locate file: " + missing + "\n\n" + Usage},
        {{One(), missing, Out(), "P"}, "\nError: Cannot locate file: " + missing + "\n\n" + Usage},
        {{One(), Two(), Out(), "x"}, "\nError: 4th parameter must be \"P\" or \"D\".\n\n" + Usage},
        {{dir.file("text.har"), Two(), Out(), "p"},
         calc + "Input file \"" + dir.file("text.har") + "\" is not a Header Array file.\n\n" + Usage},
        {{One(), dir.file("bad.har"), Out(), "p"},
         calc + "Opened HAR file " + One() + "\nError reading input file \"" + dir.file("bad.har") +
             "\". Error message is:\nBad details at header \"BADD\"\nUnrecognized Data Type ZZ\n"
             "You may be able to read this data using a more recent version of this program.\n"
             "The Arrayscope option \"Ignore Bad Headers\" lets you see remaining good headers.\n"
             " [GetIntsExpected] [GetDesc] [GetHeaderDetails] [GetHeaderRecord] [ReadMoreIntoHarFile] "
             "[ReadHarFile]\n\n" +
             Usage},
    };
    // Every case must fail with code 1 and leave no output file, whatever the stage at which it
    // stops.
    for (const auto& c : cases) {
        const RunResult run = RunGapfinder(c.args);
        // The last argument identifies which case failed.
        EXPECT_EQ(run.code, 1) << c.args.back();
        EXPECT_EQ(run.out, c.out);
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

TEST_F(GapfinderTest, WriteErrorsExitWithOneAndKeepThePreviousOutput) {
    // An older output with known bytes, which a failed run must leave untouched.
    hartest::WriteBytes(Out(), {'o', 'l', 'd'});
    const std::string folder_missing = dir.file("no/such/folder.har");
    // The output's folder does not exist, so the output cannot be created.
    RunResult run = RunGapfinder({One(), Two(), folder_missing, "P"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("Error: Can't create file: " + folder_missing +
                           " (No such file or directory) [CreateLaheyFile] [WriteHarFile]\n"),
              std::string::npos)
        << run.out;

    // A file-size limit below the size of the output stops the write part way.
    File big(true);
    // 200000 floats are 800000 bytes, well over the 400 * 1024 = 409600-byte limit set below, so
    // the write stops part way.
    big.headRL("BIG", {200000}, std::vector<float>(200000, 3));
    big.write(dir.file("big.har"));
    // The same file twice in D mode: every difference is 0 but is still stored in full, so the
    // size stays over the limit.
    run = RunGapfinder({dir.file("big.har"), dir.file("big.har"), Out(), "D"}, 400 * 1024);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("Error: cannot write to disk (probably no space): File too large"),
              std::string::npos)
        << run.out;
    // The success line is not printed after a failed write.
    EXPECT_EQ(run.out.find("headers written"), std::string::npos);
    EXPECT_EQ(hartest::ReadBytes(Out()), (hartest::Bytes{'o', 'l', 'd'}));
    // The 4 entries are one.har, two.har, big.har and the old output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4); // no temporary left
}

// An output that exists and is not a regular file (a FIFO, a device) is refused and left as it was.
TEST_F(GapfinderTest, OutputsThatAreNotRegularFilesAreLeftAlone) {
    // A FIFO and a symbolic link to /dev/null stand in the output's place.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir.file("device"));
    for (const char* name : {"fifo", "device"}) {
        const std::string target = dir.file(name);
        // symlink_status looks at the link itself, so the check sees that the link was not
        // replaced by a regular file.
        const auto before = std::filesystem::symlink_status(target).type();
        const RunResult run = RunGapfinder({One(), Two(), target, "P"});
        EXPECT_EQ(run.code, 1) << name;
        EXPECT_NE(run.out.find("Error: Can't create file: " + target +
                               " (not a regular file) [CreateLaheyFile] [WriteHarFile]\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(std::filesystem::symlink_status(target).type(), before) << name;
    }
    // The 4 entries are one.har, two.har, fifo and device, so no output or temporary file was left
    // beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

// An input the user may not read names the system's reason. Needs a test run as root, which gives up
// root for the run.
TEST_F(GapfinderTest, UnreadableInputNamesTheReason) {
    // The directory is opened to every user so that nobody can reach the files in it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
    // Only the owner may read the second file, so the run as nobody cannot open it.
    std::filesystem::permissions(Two(), std::filesystem::perms::owner_read);
    const auto run = tarnex::test::RunAsNobody([&] { return RunGapfinder({One(), Two(), Out(), "P"}).out; });
    // RunAsNobody gives an empty result when it cannot switch users, and the test is then skipped.
    if (!run) GTEST_SKIP() << "needs root and the user nobody";
    EXPECT_NE(
        run->output.find("Input file \"" + Two() + "\" is not a Header Array file: Permission denied\n"),
        std::string::npos)
        << run->output;
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(GapfinderTest, NothingMatchingWritesOnlyBookkeeping) {
    File other(true);
    // The one header here has no partner in one.har, and none of one.har's headers has one here.
    other.headRL("NONE", {1}, {1});
    other.write(dir.file("other.har"));
    const RunResult run = RunGapfinder({One(), dir.file("other.har"), Out(), "P"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("0 headers written to new file " + Out()), std::string::npos);
    har::HarFilePtr diff;
    ASSERT_TRUE(har::ReadHarFile(Out(), diff));
    // The output is still a readable file, with no data headers in it.
    EXPECT_EQ(diff->NumHeaders(), 0);
}

// The differences computed the plain way, both files read whole and the result written whole, with
// the time stamp of `made` so that the bytes can be compared: what the program must still write.
hartest::Bytes WholeFileDifferences(const std::string& first, const std::string& second,
                                    const std::string& made, const std::string& mode,
                                    const std::string& scratch) {
    har::HarFilePtr one, two, stamp;
    EXPECT_TRUE(har::ReadHarFile(first, one));
    EXPECT_TRUE(har::ReadHarFile(second, two));
    EXPECT_TRUE(har::ReadHarFile(made, stamp));
    if (!one || !two || !stamp) return {};
    // The creation time is taken from the program's output, without its first three characters and
    // trailing blanks, so the files can be compared byte for byte.
    std::string time_text = stamp->XXCD->StringRec[1].substr(3);
    time_text.erase(time_text.find_last_not_of(' ') + 1);
    har::HarFilePtr result;
    EXPECT_TRUE(har::NewHarFile(result, "Gapfinder", time_text));
    result->IsFujitsu = false;
    for (auto& a : one->Headers) {
        a->Name = har::NormHeaderName(a->Name);
        // The first header of the second file with the same normalised name, as the program's
        // lookup picks.
        const auto b = std::find_if(two->Headers.begin(), two->Headers.end(), [&](const har::HeaderPtr& h) {
            return har::NormHeaderName(h->Name) == a->Name;
        });
        // The same test as the program's: both of type RE, the same sizes, and no size of 0.
        if (b == two->Headers.end() || a->HeadType != "RE" || (*b)->HeadType != "RE" ||
            a->Dims != (*b)->Dims || std::count(a->Dims.begin() + 1, a->Dims.end(), 0) > 0)
            continue;
        har::Mat7 difference;
        EXPECT_TRUE(
            gapfinder::arithmat7(a->HeadMat, (*b)->HeadMat, difference, mode == "P" ? 'p' : '-', true));
        a->HeadMat = std::move(difference);
        EXPECT_TRUE(har::AddHeaderNil(result.get(), a));
    }
    const std::vector<std::string> history = {"This file was created by the command:",
                                              "Gapfinder " + first + " " + second + " " + made + " " + mode};
    EXPECT_TRUE(har::AddHistoryLines(*result, history));
    // The same sparse setting that Run uses, so the headers are stored the same way.
    har::SetSparsePercent(100);
    EXPECT_TRUE(har::WriteHarFile(scratch, "Gapfinder", time_text, *result));
    return hartest::ReadBytes(scratch);
}

TEST_F(GapfinderTest, HeaderByHeaderGivesTheBytesOfTheWholeFileWay) {
    // The second file in another order, with a header of its own; the first with an XX.. array after an
    // ordinary one (XX.. headers go first in the output) and a 64-bit array.
    File reordered(false);
    // Another order than one.har, plus EXTR, which one.har lacks, so lookups must go back to
    // headers the walk has passed.
    reordered.headRL("SPRS", {10}, std::vector<float>(10, 2));
    reordered.headRL("XXAB", {3}, {1, 2, 3});
    reordered.headRL("EXTR", {2}, {1, 1});
    reordered.headRL("abc", {2}, {8, 16});
    reordered.headRL("DIV0", {2}, {3, 0});
    reordered.write(dir.file("reordered.har"));
    File late_xx(true);
    // DIV0 is written before XXAB comes up, so the run has to make its output again with XXAB
    // first.
    late_xx.headRL("DIV0", {2}, {1, 2});
    late_xx.headRL("XXAB", {3}, {3, 2, 1});
    late_xx.headRL("ABC", {2}, {4, 4});
    late_xx.headRL("SPRS", {10}, std::vector<float>(10, 1));
    late_xx.write(dir.file("late_xx.har"));
    const struct {
        std::string first, second;
    } pairs[] = {{One(), Two()},
                 {One(), dir.file("reordered.har")},
                 {dir.file("late_xx.har"), dir.file("reordered.har")},
                 {dir.file("reordered.har"), dir.file("late_xx.har")}};
    for (const auto& pair : pairs) {
        for (const std::string mode : {"P", "D"}) {
            // Removing the output first means the bytes compared can only come from this run.
            std::filesystem::remove(Out());
            const RunResult run = RunGapfinder({pair.first, pair.second, Out(), mode});
            ASSERT_EQ(run.code, 0) << run.out;
            // Passing the output as `made` lets the reference take the same time stamp and the
            // same output path in its command line.
            EXPECT_EQ(hartest::ReadBytes(Out()),
                      WholeFileDifferences(pair.first, pair.second, Out(), mode, dir.file("whole.har")))
                << pair.first << " " << pair.second << " " << mode;
        }
    }
}

TEST_F(GapfinderTest, ABrokenLastHeaderMeansNoOutput) {
    File broken(true);
    broken.headRL("ABC", {2}, {1, 1});
    broken.headRL("SPRS", {10}, std::vector<float>(10, 1));
    // A header with the unknown type ZZ placed last, after two good ones.
    broken.name("BADD").desc("ZZ", "FULL", "x", {2, 1, 1});
    broken.write(dir.file("broken.har"));
    File broken_too(true);
    broken_too.headRL("ABC", {2}, {1, 1});
    // Another unknown type, QQ, so that each file's fault can be told apart.
    broken_too.name("WORS").desc("QQ", "FULL", "x", {2, 1, 1});
    broken_too.write(dir.file("broken_too.har"));
    const std::string calc = "Calculating percentage differences\n";
    auto failure = [&](const std::string& name, const std::string& header, const std::string& type) {
        return "Error reading input file \"" + name + "\". Error message is:\nBad details at header \"" +
               header + "\"\nUnrecognized Data Type " + type +
               "\nYou may be able to read this data using a more recent version of this program.\n"
               "The Arrayscope option \"Ignore Bad Headers\" lets you see remaining good headers.\n"
               " [GetIntsExpected] [GetDesc] [GetHeaderDetails] [GetHeaderRecord] [ReadMoreIntoHarFile] "
               "[ReadHarFile]\n\n" +
               Usage;
    };
    const struct {
        std::string first, second, out;
    } cases[] = {
        // The fault of the second file shows only once the first has been read to its end.
        {One(), dir.file("broken.har"),
         calc + "Opened HAR file " + One() + "\n" + failure(dir.file("broken.har"), "BADD", "ZZ")},
        // A fault of the first file is reported whatever the second holds.
        {dir.file("broken.har"), dir.file("broken_too.har"),
         calc + failure(dir.file("broken.har"), "BADD", "ZZ")},
        {dir.file("broken.har"), dir.file("text.har"), calc + failure(dir.file("broken.har"), "BADD", "ZZ")},
        {One(), dir.file("text.har"),
         calc + "Opened HAR file " + One() + "\nInput file \"" + dir.file("text.har") +
             "\" is not a Header Array file.\n\n" + Usage},
    };
    // text.har is written only after the cases are built, but before any run uses it.
    hartest::WriteBytes(dir.file("text.har"), {'h', 'e', 'l', 'l', 'o', '\n'});
    for (const auto& c : cases) {
        const RunResult run = RunGapfinder({c.first, c.second, Out(), "P"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, c.out);
        // The 5 entries are one.har, two.har, broken.har, broken_too.har and text.har.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
                  5); // no output, no temporary
    }
}

TEST_F(GapfinderTest, AHeaderTwiceInTheFirstFileIsRefusedAfterBothAreRead) {
    File twice(true);
    // Both copies match ABC in two.har, so the run writes ABC twice and the output is refused only
    // at the end.
    twice.headRL("ABC", {2}, {1, 1});
    twice.headRL("ABC", {2}, {2, 2});
    twice.write(dir.file("twice.har"));
    const RunResult run = RunGapfinder({dir.file("twice.har"), Two(), Out(), "D"});
    EXPECT_EQ(run.code, 1);
    // Both inputs read well, so both "Opened" lines come first; the write error is printed alone,
    // with no usage text after it.
    EXPECT_EQ(run.out, "Calculating ordinary change differences\nOpened HAR file " + dir.file("twice.har") +
                           "\nOpened HAR file " + Two() +
                           "\nError: Header \"ABC \" appears twice, at positions 1 and 2 [WriteHarFile]\n");
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST(Arithmat7, AllOperators) {
    har::Mat7 a, b, c;
    // One element in each of the first six sizes and 6 in the last: six values in all.
    const har::Mat7Dims dims = {0, 1, 1, 1, 1, 1, 1, 6};
    ASSERT_TRUE(har::AllocMat7(a, dims));
    ASSERT_TRUE(har::AllocMat7(b, dims));
    // Pairs chosen for each special case: B of 0, B + 100 of 0, sums past the limit, and B not a
    // number.
    const float av[] = {5, 4, 3, -100, 1e6f, 2};
    const float bv[] = {4, 5, 0, -100, 1e6f, std::nanf("")};
    std::copy(std::begin(av), std::end(av), a.values().begin());
    std::copy(std::begin(bv), std::end(bv), b.values().begin());
    const struct {
        char op;
        std::vector<float> expected;
    } cases[] = {
        {'+', {9, 9, 3, -200, 2e6f, std::nanf("")}},
        {'-', {1, -1, 3, 0, 0, std::nanf("")}},
        {'p', {25, -20, 0, 0, 0, 0}},
        {'D', {1 * 100.0f / 104, -100.0f / 105, 3, 100, 0, std::nanf("")}},
        {'C', {9.2f, 9.2f, 3, -200 + 100, 1e6f, -1e6f}},
    };
    for (const auto& c_case : cases) {
        ASSERT_TRUE(gapfinder::arithmat7(a, b, c, c_case.op, true)) << c_case.op;
        for (std::size_t i = 0; i < 6; ++i) {
            const float got = c.values()[i];
            const float want = c_case.expected[i];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << c_case.op << i;
            else
                EXPECT_FLOAT_EQ(got, want) << c_case.op << i;
        }
    }
    EXPECT_EQ(gapfinder::arithmat7(a, b, c, 'x', true).message(), "Undefined op \"x\" [arithmat7]");
    // With allocate set, c was emptied before the op was checked, so an unknown op leaves it with
    // no array.
    EXPECT_FALSE(c.is_allocated());
    // Without allocate, c must already hold an array; the failed call above left it empty.
    EXPECT_EQ(gapfinder::arithmat7(a, b, c, '+', false).message(), "Unexpected nil Root c [arithmat7]");
    har::Mat7 empty;
    EXPECT_EQ(gapfinder::arithmat7(empty, b, c, '+', true).message(), "Unexpected nil Root a [arithmat7]");
    EXPECT_EQ(gapfinder::arithmat7(a, empty, c, '+', true).message(), "Unexpected nil Root b [arithmat7]");
}

} // namespace
