// Reading and writing HAR files of about 1 GB, and Gapfinder on two of them, against the plain
// operating-system figures they are judged by:
//   ReadHarFile (full arrays)      vs  cat FILE >/dev/null, page cache warm
//   ReadHarFile (sparse arrays)    vs  the same, per byte of file
//   WriteHarFile                   vs  one large write() of the same number of bytes
//   Gapfinder on two such files    vs  the read and write figures; peak memory vs the data held
// Usage: har_bench FOLDER GAPFINDER_EXE [MB]   (MB default 1024). Each figure is the best of 3 runs.
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/tarnex_settings.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `start`, taken on the steady clock so that clock changes cannot affect
// it.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time (user + system) of this process and of its finished children.
double CpuSeconds() {
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, so the cat runs
    // made through system() and Gapfinder reaped by wait4 are included.
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        // Seconds and microseconds are added separately: 1 s 600000 µs of user time plus 0 s
        // 500000 µs of system time gives 1 + 1.1 = 2.1 s.
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// The machine is shared, so processor time is reported beside the elapsed time.
struct Timing {
    // Both fields start very high, so the first run's figures always replace them.
    double wall = 1e30;
    double cpu = 1e30;
};

// Wall and CPU minima are kept independently, so the two best figures can come from different
// runs.
template <class F> Timing BestOf3Both(F run) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const double cpu_start = CpuSeconds();
        run();
        best.cpu = std::min(best.cpu, CpuSeconds() - cpu_start);
        best.wall = std::min(best.wall, Seconds(start));
    }
    return best;
}

// Best elapsed time over three runs, with no CPU figure.
template <class F> double BestOf3(F run) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, Seconds(start));
    }
    return best;
}

// std::filesystem::file_size throws if the file is missing.
std::int64_t FileBytes(const std::string& path) {
    return std::int64_t(std::filesystem::file_size(path));
}

// An image of `arrays` full real arrays of 1000 x 1000 x depth values; `nonzero_share` of the values are
// non-zero (the others 0).
har::HarFilePtr MakeImage(std::int64_t total_values, int arrays, double nonzero_share, unsigned seed) {
    har::HarFilePtr image;
    if (!har::NewHarFile(image, "har_bench", "now")) std::abort();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(1.0f, 100.0f);
    std::uniform_real_distribution<double> pick(0.0, 1.0);
    // For the default 1024 MB, values is 268,435,456; split over 4 arrays and divided by a
    // million, that gives a depth of 67, so each array is 1000 x 1000 x 67 floats, about 268 MB.
    const std::int32_t depth = std::int32_t(std::max<std::int64_t>(1, total_values / arrays / 1'000'000));
    for (int a = 0; a < arrays; ++a) {
        auto h = std::make_unique<har::HeaderRec>();
        h->Name = "AR" + std::to_string(a);
        h->LongName = "benchmark array";
        h->HeadType = "RE";
        // Dims[0] holds the number of dimensions, and the sizes are stored from Dims[7] downward:
        // 1000, 1000, then depth.
        h->Dims = {3, 1, 1, 1, 1, depth, 1000, 1000};
        if (!har::AllocMat7(h->HeadMat, har::HeaderMat7Dims(*h))) std::abort();
        // pick returns values in [0, 1), so a share of 1.0 makes every value non-zero; the draw
        // from pick comes before the draw from value, which keeps each seed's sequence repeatable.
        for (float& v : h->HeadMat.values())
            v = pick(random) < nonzero_share ? value(random) : 0.0f;
        h->RE.acdim = 3;
        h->RE.acdmkn = true;
        h->RE.RDelst.fill('u');
        if (!har::AddHeaderNil(image.get(), h)) std::abort();
    }
    return image;
}

void WriteOrDie(const std::string& path, har::HarFileRec& image) {
    if (auto st = har::WriteHarFile(path, "har_bench", "now", image); !st) {
        std::fprintf(stderr, "%s\n", st.message().c_str());
        std::abort();
    }
}

Timing CatSeconds(const std::string& path) {
    // cat reads the file through the shell and discards it, giving the operating system's own read
    // speed; its CPU time comes back through RUSAGE_CHILDREN.
    const std::string command = "cat '" + path + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::abort(); // warm the page cache
    return BestOf3Both([&] {
        if (std::system(command.c_str()) != 0) std::abort();
    });
}

// The floor of any reader that keeps the data: the whole file read into freshly allocated memory.
Timing ReadIntoFreshMemorySeconds(const std::string& path) {
    return BestOf3Both([&] {
        // The size lookup and a fresh allocation are inside every timed run, so the first touch of
        // new pages is counted as it is for a reader.
        const std::size_t bytes = std::size_t(FileBytes(path));
        std::unique_ptr<char[]> buffer(new char[bytes]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        // Loops over short reads; a result of 0 (early end of file) or -1 aborts.
        while (done < bytes) {
            const ssize_t got = ::read(fd, buffer.get() + done, bytes - done);
            if (got <= 0) std::abort();
            done += std::size_t(got);
        }
        ::close(fd);
    });
}

Timing ReadSeconds(const std::string& path) {
    return BestOf3Both([&] {
        har::HarFilePtr image;
        if (auto st = har::ReadHarFile(path, image); !st) {
            std::fprintf(stderr, "%s\n", st.message().c_str());
            std::abort();
        }
    });
}

// One write() of `bytes` bytes, then fsync, as WriteHarFile ends with one too.
Timing PlainWriteSeconds(const std::string& path, std::int64_t bytes) {
    // The buffer is filled before timing, so only open, write, fsync and close are measured.
    std::vector<char> buffer(static_cast<std::size_t>(bytes), 'x');
    return BestOf3Both([&] {
        // O_TRUNC makes every run write the file from empty.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t put = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (put <= 0) std::abort();
            done += std::size_t(put);
        }
        ::fsync(fd);
        ::close(fd);
    });
}

struct ChildRun {
    double seconds = 0;
    long max_rss_kb = 0;
    // The exit code stays -1 when the child did not end through a normal exit.
    int code = -1;
};

ChildRun RunGapfinder(const std::string& exe, const std::vector<std::string>& args) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(1);
        ::open("/dev/null", O_WRONLY);
        std::vector<char*> argv;
        // execv needs non-const char pointers, so the const arguments and the program path are
        // copied first.
        std::vector<std::string> copies = args;
        std::string program = exe;
        argv.push_back(program.data());
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    // The elapsed time runs from before the fork, so process start-up is counted.
    run.seconds = Seconds(start);
    run.max_rss_kb = usage.ru_maxrss;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: har_bench FOLDER GAPFINDER_EXE [MB]\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    const std::string gapfinder = argv[2];
    const std::int64_t megabytes = argc > 3 ? std::atoll(argv[3]) : 1024;
    // The megabytes are turned into a count of 4-byte reals: 1024 MB gives 268,435,456 values.
    const std::int64_t values = megabytes * 1024 * 1024 / 4;
    const std::string full1 = (folder / "bench_full1.har").string();
    const std::string full2 = (folder / "bench_full2.har").string();
    const std::string sparse = (folder / "bench_sparse.har").string();
    const std::string plain = (folder / "bench_plain.bin").string();
    const std::string diffs = (folder / "bench_diffs.har").string();

    // The full files are written with the setting at 100; it is lowered to 60 only before the
    // sparse file.
    har::SetSparsePercent(100);
    Timing write_seconds;
    std::int64_t array_bytes = 0;
    {
        auto image = MakeImage(values, 4, 1.0, 1);
        // The byte count of one array is kept for the memory comparison, as the size of
        // Gapfinder's result array.
        array_bytes = image->Headers[0]->HeadMat.count() * 4;
        // The image is freed at the end of this block, before the next one is built, so only one
        // image is in memory at a time.
        write_seconds = BestOf3Both([&] { WriteOrDie(full1, *image); });
    }
    const std::int64_t full_bytes = FileBytes(full1);
    // The plain write uses the byte count of the HAR file just written, so both write figures
    // cover the same amount of data.
    const Timing plain_write = PlainWriteSeconds(plain, full_bytes);
    std::filesystem::remove(plain);
    {
        // Seed 2 makes the second file's values differ from the first, so Gapfinder has
        // differences to report.
        auto image = MakeImage(values, 4, 1.0, 2);
        WriteOrDie(full2, *image);
    }
    har::SetSparsePercent(60);
    {
        auto image =
            MakeImage(values * 2, 4, 0.2, 3); // 20 % non-zero: 8 bytes per entry, about the same file size
        WriteOrDie(sparse, *image);
    }
    const std::int64_t sparse_bytes = FileBytes(sparse);

    // Each CatSeconds run also warms the page cache for the reads of the same file that follow it.
    const Timing cat_full = CatSeconds(full1);
    const Timing read_full = ReadSeconds(full1);
    const Timing fresh_full = ReadIntoFreshMemorySeconds(full1);
    const Timing cat_sparse = CatSeconds(sparse);
    const Timing read_sparse = ReadSeconds(sparse);
    (void)CatSeconds(full2);

    ChildRun best;
    best.seconds = 1e30;
    // The fastest of three runs is kept together with its peak memory; any non-zero exit aborts
    // the whole benchmark.
    for (int i = 0; i < 3; ++i) {
        const ChildRun run = RunGapfinder(gapfinder, {full1, full2, diffs, "P"});
        if (run.code != 0) std::abort();
        if (run.seconds < best.seconds) best = run;
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("file sizes: full %.0f MB, sparse %.0f MB (20%% non-zero)\n", double(full_bytes) / mb,
                double(sparse_bytes) / mb);
    // Prints our time against the baseline time, for both wall and CPU; the limit is only printed
    // beside the ratios and is not enforced.
    auto line = [](const char* what, Timing ours, const char* base_name, Timing base, double limit) {
        std::printf(
            "%-20s %7.3f s (cpu %7.3f)   %-18s %7.3f s (cpu %7.3f)   ratio %.2f, cpu %.2f (limit %.2f)\n",
            what, ours.wall, ours.cpu, base_name, base.wall, base.cpu, ours.wall / base.wall,
            ours.cpu / base.cpu, limit);
    };
    line("ReadHarFile full", read_full, "cat", cat_full, 1.3);
    line("ReadHarFile full", read_full, "read() fresh mem", fresh_full, 1.3);
    line("ReadHarFile sparse", read_sparse, "cat", cat_sparse, 1.3);
    line("WriteHarFile", write_seconds, "write()+fsync", plain_write, 1.5);
    // For example, with cat at 0.5 s and the plain write at 1.0 s: 1.5 x (2 x 1.3 x 0.5 + 1.5 x
    // 1.0) = 1.5 x 2.8 = 4.2 s.
    const double gap_limit = 1.5 * (2 * 1.3 * cat_full.wall + 1.5 * plain_write.wall);
    std::printf(
        "Gapfinder            %7.3f s   limit 1.5 x (2 x 1.3 x cat + 1.5 x write) = %.3f s   ratio %.2f\n",
        best.seconds, gap_limit, best.seconds / gap_limit);
    // The expected memory is both input files plus one array: about 1024 + 1024 + 256 = 2304 MB
    // for the default size.
    const double data_mb = (2.0 * double(full_bytes) + double(array_bytes)) / mb;
    std::printf(
        "Gapfinder peak RSS: %.0f MB   two images + one result array: %.0f MB   ratio %.2f (limit 1.10)\n",
        double(best.max_rss_kb) / 1024.0, data_mb, double(best.max_rss_kb) / 1024.0 / data_mb);
    // Removes every file the run made; the plain file was already removed after its timing.
    for (const auto& f : {full1, full2, sparse, diffs})
        std::filesystem::remove(f);
    return 0;
}
