#pragma once
// Polytint's command line as --help shows it, and every --option it knows. An option added to the
// unattended run is added to kPolytintOptions (and to the help text) here, and nowhere else: any
// other argument starting with "--" is refused with the help text and exit code 1.
#include "cli/standard_options.hpp"

#include <array>

namespace polytint {

inline constexpr std::array kPolytintOptions{
    tarnex::KnownOption{"--bmp", true},        // also write the picture as a bitmap
    tarnex::KnownOption{"--png", true},        // ... as PNG
    tarnex::KnownOption{"--svg", true},        // ... as SVG
    tarnex::KnownOption{"--pdf", true},        // ... as PDF
    tarnex::KnownOption{"--size", true},       // the PNG's size in pixels, WIDTHxHEIGHT
    tarnex::KnownOption{"--name-field", true}, // GDAL maps: the field that names the regions
    tarnex::KnownOption{"--key-field", true},  // GDAL maps: the field scores by name are matched on
    tarnex::KnownOption{"--scores-har", true}, // scores by name from FILE.har HEADER
    tarnex::KnownOption{"--scores-csv", true}, // scores by name from FILE.csv COLUMN
    tarnex::KnownOption{"--key", true},        // the CSV column holding the region names
    tarnex::KnownOption{"--platform", true},   // Qt's platform, also spelt "-platform"
};

inline constexpr tarnex::ProgramDescription kPolytint{
    .name = "polytint",
    .help = "Usage: polytint [MAP [SCORES [PICTURE]]]\n"
            "       polytint MAP SCORES PICTURE [--bmp FILE] [--png FILE] [--svg FILE] [--pdf FILE]\n"
            "                [--size WIDTHxHEIGHT] [--name-field FIELD] [--key-field FIELD]\n"
            "       polytint MAP [PICTURE] --scores-har FILE.har HEADER | --scores-csv FILE.csv COLUMN\n"
            "                [--key KEYCOLUMN]\n"
            "Draws a map of regions (MIF/MID file pair, or any polygon layer GDAL reads: Shapefile,\n"
            "GeoJSON, GeoPackage, ...) shaded by a score per region, with labels, a\n"
            "colour key and a title. With a display it opens its window on MAP; given all three names it\n"
            "writes PICTURE as an enhanced metafile (.EMF) and closes. Without a display (no DISPLAY or\n"
            "WAYLAND_DISPLAY, or -platform offscreen) it runs the same steps unattended: loads MAP, reads\n"
            "SCORES (extension .txt, one number per line), writes PICTURE (extension .EMF) and reports on\n"
            "standard error. Exit code 0 when all went well, 1 otherwise.\n"
            "\n"
            "  --bmp FILE          also write the picture as a bitmap (unattended run)\n"
            "  --png FILE, --svg FILE, --pdf FILE\n"
            "                      also write the picture as PNG, SVG or PDF (unattended run)\n"
            "  --size WxH          draw the PNG to fit W x H pixels (default: the bitmap's size)\n"
            "  --name-field FIELD  GDAL maps: the field that names the regions\n"
            "  --key-field FIELD   GDAL maps: match scores by name on this field instead\n"
            "  --scores-har FILE.har HEADER\n"
            "                      scores by region name from a real header, in place of SCORES\n"
            "  --scores-csv FILE.csv COLUMN\n"
            "                      scores by region name from a CSV column, in place of SCORES\n"
            "  --key KEYCOLUMN     the CSV column holding the region names (default: the first)\n"
            "  -platform offscreen run unattended even when a display is there\n"
            "  --help              show this text and exit\n"
            "  --version           show the version and exit\n",
    .options = kPolytintOptions};

} // namespace polytint
