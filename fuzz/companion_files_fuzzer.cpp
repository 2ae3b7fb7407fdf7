// The files beside a map on hostile input: OPT text, a zero byte, CTR text, a zero byte, scores text.
// A small fixed map (a square, two islands, a region without geometry) takes the options, label points
// and scores, and is then drawn, hit-tested through the picture and written as an EMF, so whatever
// values the files set reach every routine that computes picture coordinates from them.
#include "centres.hpp"
#include "emf_writer.hpp"
#include "mif_files.hpp"
#include "options.hpp"
#include "renderer.hpp"
#include "scores.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view kMid = "Square\r\n\"Two islands\"\r\nNowhere\r\n";
constexpr std::string_view kMif = "Version 300\r\nData\r\n"
                                  "Region 1\r\n5\r\n0 0\r\n0 10\r\n10 10\r\n10 0\r\n0 0\r\n"
                                  "Region 2\r\n5\r\n20 0\r\n20 4\r\n24 4\r\n24 0\r\n20 0\r\n"
                                  "4\r\n30 5\r\n30 8\r\n33 5\r\n30 5\r\n"
                                  "NONE\r\n";

const polytint::tmap& FixedMap() {
    static const polytint::tmap map = [] {
        polytint::tmap m;
        if (!polytint::ReadMidText(kMid, "f.MID", m) || !polytint::ReadMifText(kMif, "f.MIF", m))
            std::abort();
        polytint::PrepareMap(m);
        return m;
    }();
    return map;
}

const std::string& ScratchPicture() {
    static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                    ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    static const std::string name =
        (folder / ("companion_files_fuzzer_" + std::to_string(::getpid()) + ".EMF")).string();
    static const struct Cleanup {
        ~Cleanup() { std::remove(name.c_str()); }
    } cleanup;
    return name;
}

// The next part of the input up to a zero byte (or the rest).
std::string_view NextPart(std::string_view& rest) {
    const auto zero = rest.find('\0');
    const std::string_view part = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view opt = NextPart(rest);
    const std::string_view ctr = NextPart(rest);
    const std::string_view scores = NextPart(rest);

    polytint::tmap map = FixedMap();
    polytint::EmfOptions options;
    polytint::ReadOptText(opt, options, nullptr);
    if (!polytint::ReadCentreText(ctr, "f.CTR", map)) return 0; // the program ends with its message here
    map.HasScores = bool(polytint::ReadScoresText(scores, "f.txt", map)) || size % 2 == 1;
    if (map.HasScores) polytint::OrderRegionsByScore(map);

    polytint::RenderState state;
    polytint::ApproximateTextMeasurer measurer;
    const polytint::Picture picture = polytint::MakeMapMetafile(map, options.live, state, measurer);
    const polytint::tmappoint at =
        polytint::DeviceToMap(state.ImgW / 3.0, state.ImgH / 3.0, map, options.live, state);
    (void)at;
    (void)polytint::WriteEmfFile(picture, ScratchPicture());
    return 0;
}
