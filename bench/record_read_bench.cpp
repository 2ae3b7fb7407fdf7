// Record reading speed against `cat FILE >/dev/null` on the same file, page cache warm.
//
// The benchmark writes two files of about 1 GiB (TARNEX_BENCH_MB, default 1024) into a temporary
// folder (TARNEX_BENCH_DIR, default the system's), one per framing: a header name, then records of
// 28,008 bytes (the size real data records have: 4 blanks, one integer, 7,000 reals), then a last
// header name ZZZZ. The files are removed when the benchmark ends.

#include "harlib/fortran_records.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kRecordBytes = 28008;

struct BenchFile {
    std::string path;
    std::int64_t bytes = 0;
    std::int64_t records = 0;
};

class BenchFiles {
  public:
    BenchFiles() {
        const char* dir = std::getenv("TARNEX_BENCH_DIR");
        const char* mb = std::getenv("TARNEX_BENCH_MB");
        const std::int64_t target = (mb ? std::atoll(mb) : 1024) * 1024 * 1024;
        folder_ = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                  ("tarnex-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (const bool fujitsu : {false, true}) {
            BenchFile& f = file(fujitsu);
            f.path = (folder_ / (fujitsu ? "fujitsu.har" : "lahey.har")).string();
            Write(f, fujitsu, target);
            Cat(f.path); // page cache warm
        }
    }
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchFile& file(bool fujitsu) { return fujitsu ? fujitsu_ : lahey_; }

    static void Cat(const std::string& path) {
        const std::string command = "cat '" + path + "' >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cat failed");
    }

  private:
    static void Check(const har::Status& st) {
        if (!st) throw std::runtime_error(st.message());
    }
    static void Write(BenchFile& f, bool fujitsu, std::int64_t target) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::byte> elements(kRecordBytes - 8);
        for (std::size_t i = 0; i < elements.size(); ++i)
            elements[i] = std::byte(i * 7 % 256);
        const std::byte ints[4] = {std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}};
        const std::byte first[4] = {std::byte{'A'}, std::byte{'B'}, std::byte{'C'}, std::byte{'D'}};
        const std::byte last[4] = {std::byte{'Z'}, std::byte{'Z'}, std::byte{'Z'}, std::byte{'Z'}};
        har::RecordFile out;
        Check(har::CreateLaheyFile(out, f.path, fujitsu));
        Check(har::WriteLaheyRec(out, first, fujitsu));
        f.records = target / (kRecordBytes + 8);
        for (std::int64_t r = 0; r < f.records; ++r)
            Check(har::WriteRecBuf(out, ints, fujitsu, std::int64_t(elements.size()) / 4, 4, elements));
        Check(har::WriteLaheyRec(out, last, fujitsu));
        Check(har::CloseLaheyFile(out));
        f.bytes = std::int64_t(std::filesystem::file_size(f.path));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "wrote %s: %lld bytes, %lld records in %.2f s (%.0f MB/s)\n", f.path.c_str(),
                     static_cast<long long>(f.bytes), static_cast<long long>(f.records), seconds,
                     double(f.bytes) / seconds / 1e6);
    }

    std::filesystem::path folder_;
    BenchFile lahey_;
    BenchFile fujitsu_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

void Fail(benchmark::State& state, const har::Status& st) {
    state.SkipWithError(st.message().c_str());
}

double ChildCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reference: cat copies the file to /dev/null. Its processor time (user + system, which the
// CPU column cannot see in a child process) is the counter cat_cpu_ms; on a busy machine it is
// the fairer figure to hold the readers' CPU column against.
void BM_Cat(benchmark::State& state) {
    const BenchFile& f = Files().file(state.range(0) == 1);
    const double cpu_before = ChildCpuSeconds();
    for (auto _ : state)
        BenchFiles::Cat(f.path);
    state.counters["cat_cpu_ms"] = (ChildCpuSeconds() - cpu_before) * 1000 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// Every record, one by one, into the record buffer.
void BM_ReadRecords(benchmark::State& state) {
    const bool fujitsu = state.range(0) == 1;
    const BenchFile& f = Files().file(fujitsu);
    for (auto _ : state) {
        har::RecordFile file;
        auto flavour = har::OpenLaheyFile(file, f.path);
        if (!flavour) return Fail(state, flavour.status());
        std::int64_t records = 0;
        for (;;) {
            auto rec = har::GetLaheyRecA(file, fujitsu);
            if (!rec) return Fail(state, rec.status());
            if (rec->eof) break;
            benchmark::DoNotOptimize(rec->data.data());
            ++records;
        }
        if (records != f.records + 2) return state.SkipWithError("wrong record count");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// The data records read the way the HAR reader reads them: integer part and reals.
void BM_GetRecBuf(benchmark::State& state) {
    const bool fujitsu = state.range(0) == 1;
    const BenchFile& f = Files().file(fujitsu);
    for (auto _ : state) {
        har::RecordFile file;
        auto flavour = har::OpenLaheyFile(file, f.path);
        if (!flavour) return Fail(state, flavour.status());
        if (auto head = har::GetHead(file, fujitsu); !head) return Fail(state, head.status());
        for (std::int64_t r = 0; r < f.records; ++r) {
            auto rec = har::GetRecBuf(file, 4, 4, fujitsu);
            if (!rec) return Fail(state, rec.status());
            benchmark::DoNotOptimize(rec->elements.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// Searching for the header at the end: every data record is skipped. range(1) = 1 skips by
// reading, as files of 2,097,151 KB or more do.
void BM_SkipHead(benchmark::State& state) {
    const bool fujitsu = state.range(0) == 1;
    const BenchFile& f = Files().file(fujitsu);
    for (auto _ : state) {
        har::RecordFile file;
        auto flavour = har::OpenLaheyFile(file, f.path);
        if (!flavour) return Fail(state, flavour.status());
        file.set_skip_by_reading(state.range(1) == 1);
        for (;;) {
            auto head = har::GetHead(file, fujitsu);
            if (!head) return Fail(state, head.status());
            if (!head->found) return state.SkipWithError("ZZZZ not found");
            if (head->name == "ZZZZ") break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// Argument 0: 0 = Old Lahey, 1 = New Fujitsu.
BENCHMARK(BM_Cat)
    ->ArgName("fujitsu")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_ReadRecords)
    ->ArgName("fujitsu")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_GetRecBuf)
    ->ArgName("fujitsu")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_SkipHead)
    ->ArgNames({"fujitsu", "by_reading"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace

BENCHMARK_MAIN();
