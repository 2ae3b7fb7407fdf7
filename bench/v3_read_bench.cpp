// Reading speed of a real array stored in the V3 layout against the same array stored as a V1 "RE"
// header, and against `cat FILE >/dev/null`, page cache warm.
//
// The files hold one array of TARNEX_BENCH_MB (default 128) MB of 32-bit reals, written into a
// temporary folder (TARNEX_BENCH_DIR, default the system's) in the New Fujitsu framing: the V1 file by
// the library's writer, the V3 files ("rl" with 32-bit values, "dl" with 64-bit values, so twice the
// bytes) record by record here, 7,000 values to a record as the V1 writer does. Removed at the end.

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Values per V3 value record, with the last record holding the remainder. The default 33,554,432
// values make 4,793 full records and a last one of 3,432.
constexpr std::int64_t kValuesPerRecord = 7000;

// Setup has no benchmark state to report into, so any library failure while writing throws.
void Check(const har::Status& st) {
    if (!st) throw std::runtime_error(st.message());
}

// Reading the file through a child process brings it into the page cache. A nonzero exit status
// throws.
void Cat(const std::string& path) {
    const std::string command = "cat '" + path + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cat failed");
}

// Values repeat every 1,000 positions in steps of 0.25 (0, 0.25, … 249.75). These are exact in
// float, so widening them to double for the "dl" file keeps the same numbers as the other files.
float ValueAt(std::int64_t i) {
    return float(i % 1000) * 0.25f;
}

// Holds the files "v1", "rl" and "dl" in one folder named after the process id. The constructor
// writes all three, and the destructor removes the folder, ignoring errors.
class BenchFiles {
  public:
    BenchFiles() {
        const char* dir = std::getenv("TARNEX_BENCH_DIR");
        const char* mb = std::getenv("TARNEX_BENCH_MB");
        // The number of 4-byte values in the requested megabytes: the default 128 gives 128 × 1024
        // × 1024 / 4 = 33,554,432.
        count_ = (mb ? std::atoll(mb) : 128) * 1024 * 1024 / 4;
        folder_ = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                  ("tarnex-v3-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        WriteV1(path("v1"));
        WriteV3(path("rl"), "rl");
        WriteV3(path("dl"), "dl");
        // Each file is read once after all three are written, so the benchmarks start with a warm
        // page cache.
        for (const char* kind : {"v1", "rl", "dl"})
            Cat(path(kind));
    }
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Maps a kind such as "rl" to rl.har in the folder.
    std::string path(const std::string& kind) const { return (folder_ / (kind + ".har")).string(); }
    std::int64_t count() const { return count_; }

  private:
    void WriteV1(const std::string& name) const {
        har::HarFilePtr image;
        Check(har::NewHarFile(image, "bench", "now"));
        auto header = std::make_unique<har::HeaderRec>();
        header->Name = "DATA";
        header->HeadType = "RL";
        header->StoreMethod = "FULL";
        // The whole array lies in the last of the eight dimension entries. The cast needs count_
        // to fit in 32 bits.
        header->Dims = {1, 1, 1, 1, 1, 1, 1, std::int32_t(count_)};
        Check(har::AllocMat7(header->HeadMat, har::HeaderMat7Dims(*header)));
        auto values = header->HeadMat.values();
        for (std::int64_t i = 0; i < count_; ++i)
            values[std::size_t(i)] = ValueAt(i);
        har::HeaderPtr owned = std::move(header);
        Check(har::AddHeaderNil(image.get(), owned));
        Check(har::WriteHarFile(name, "bench", "now", *image));
    }

    // The records of a V3 header up to its values; each record's 4 blanks come from WriteRecBuf.
    void WriteV3Head(har::RecordFile& out, const std::string& type) const {
        using Rec = std::vector<std::byte>;
        // Writes one record with no integer part in the New Fujitsu framing. Its payload is rec's
        // bytes, given as rec.size() elements of one byte.
        const auto put = [&out](const Rec& rec) {
            Check(har::WriteRecBuf(out, {}, true, std::int64_t(rec.size()), 1, rec));
        };
        // Appends t padded with blanks to width characters; t must be no longer than width.
        const auto text = [](Rec& rec, std::string_view t, std::size_t width) {
            har::AppendText(rec, std::string(t).append(width - t.size(), ' '));
        };
        const std::byte name[4] = {std::byte{'D'}, std::byte{'A'}, std::byte{'T'}, std::byte{'A'}};
        Check(har::WriteLaheyRec(out, name, true));
        Rec desc;
        har::AppendText(desc, "03FULL");
        text(desc, "bench array", 70);
        har::AppendI32LE(desc, 1);
        har::AppendI32LE(desc, std::int32_t(count_));
        put(desc);
        Rec widths;
        for (std::int32_t w : {5, 12, 70, 12, 12, 12})
            har::AppendI32LE(widths, w);
        put(widths);
        Rec flags;
        for (std::int32_t v : {-1, 3, 0})
            har::AppendI32LE(flags, v);
        har::AppendI64LE(flags, 0);
        put(flags);
        Rec one;
        for (std::int32_t v : {1, 0})
            har::AppendI32LE(one, v);
        put(one);
        // The same two-integer record is written twice in a row.
        put(one);
        Rec header_name;
        text(header_name, "DATA", 12);
        put(header_name);
        Rec type_rec;
        har::AppendText(type_rec, type + "FULL");
        har::AppendI32LE(type_rec, 1);
        // Holds "rlFULL" or "dlFULL", the 32-bit 1, then the value count as a 64-bit integer.
        har::AppendI64LE(type_rec, count_);
        put(type_rec);
        Rec long_name;
        text(long_name, "bench array", 70);
        put(long_name);
        Rec last;
        har::AppendI32LE(last, 0);
        put(last);
        Rec start;
        har::AppendI32LE(start, 0);
        put(start);
        Rec shape;
        har::AppendI64LE(shape, 0);
        har::AppendI32LE(shape, 1);
        // Holds a 64-bit 0, a 32-bit 1, then the value count as a 64-bit integer.
        har::AppendI64LE(shape, count_);
        put(shape);
    }

    // The value records are streamed, 7,000 values each.
    void WriteV3(const std::string& name, const std::string& type) const {
        har::RecordFile out;
        Check(har::CreateLaheyFile(out, name, true));
        WriteV3Head(out, type);
        // Only "dl" writes 8-byte doubles; any other type writes 4-byte floats.
        const bool wide = type == "dl";
        // ints holds the three 64-bit integers of each value record (24 bytes) and is reused for
        // every record.
        std::vector<std::byte> ints(24), values;
        for (std::int64_t done = 0; done < count_;) {
            // here is 7,000 in every record but the last, which takes what remains.
            const std::int64_t here = std::min(kValuesPerRecord, count_ - done);
            // The 4 blanks come from WriteRecBuf; then last flag, amount and an unused 64-bit integer.
            har::StoreI64LE(ints.data(), done + here == count_ ? 1 : 0);
            har::StoreI64LE(ints.data() + 8, here);
            har::StoreI64LE(ints.data() + 16, 0);
            // values is resized for each record, so the short last record writes only its own
            // values, for example 3,432 × 8 bytes for "dl".
            values.resize(std::size_t(here) * (wide ? 8 : 4));
            for (std::int64_t i = 0; i < here; ++i) {
                if (wide)
                    har::StoreF64LE(values.data() + 8 * i, double(ValueAt(done + i)));
                else
                    har::StoreF32LE(values.data() + 4 * i, ValueAt(done + i));
            }
            // The values go out as values.size() one-byte elements after the 24 integer bytes.
            Check(har::WriteRecBuf(out, ints, true, std::int64_t(values.size()), 1, values));
            done += here;
        }
        Check(har::CloseLaheyFile(out));
    }

    std::filesystem::path folder_;
    std::int64_t count_ = 0;
};

// Built on the first call, so the files are written before the first benchmark that asks for them.
// They are removed by the static's destructor at program exit.
BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// Each iteration reads the whole DATA header. A missing header or a value count other than count()
// throws rather than skipping.
void Read(benchmark::State& state, const std::string& kind) {
    const std::string name = Files().path(kind);
    for (auto _ : state) {
        har::HeaderPtr header;
        Check(har::ReadHeaderFromHarFile(name, "DATA", header));
        if (!header || header->HeadMat.count() != Files().count()) throw std::runtime_error("wrong array");
        benchmark::DoNotOptimize(header->HeadMat.values().data());
    }
    // Throughput is measured against each file's own size, so "dl" is timed over twice the bytes
    // of "rl".
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(name)));
}

// The cat reference reads only the "rl" file.
void BM_Cat(benchmark::State& state) {
    const std::string name = Files().path("rl");
    for (auto _ : state)
        Cat(name);
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(name)));
}
void BM_ReadV1(benchmark::State& state) {
    Read(state, "v1");
}
void BM_ReadV3Real(benchmark::State& state) {
    Read(state, "rl");
}
void BM_ReadV3Double(benchmark::State& state) {
    Read(state, "dl");
}

// Real time is used here because cat works in a child process that the CPU column does not see.
// The readers keep the default CPU time.
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadV1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadV3Real)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadV3Double)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
