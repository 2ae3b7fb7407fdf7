#pragma once
// Polytint's command line as --help shows it, and every --option it knows. An option added to the
// unattended run is added to kPolytintOptions (and to the help text) here, and nowhere else: any
// other argument starting with "--" is refused with the help text and exit code 1.
#include "cli/standard_options.hpp"

#include <array>

namespace polytint {

inline constexpr std::array kPolytintOptions{
    tarnex::KnownOption{"--bmp", true},      // unattended: also write the picture as a bitmap
    tarnex::KnownOption{"--platform", true}, // Qt's platform, also spelt "-platform"
};

inline constexpr tarnex::ProgramDescription kPolytint{
    .name = "polytint",
    .help = "Usage: polytint [MAP [SCORES [PICTURE]]]\n"
            "       polytint MAP SCORES PICTURE [--bmp FILE]   (without a display)\n"
            "Draws a map of regions (MIF/MID file pair) shaded by a score per region, with labels, a\n"
            "colour key and a title. With a display it opens its window on MAP; given all three names it\n"
            "writes PICTURE as an enhanced metafile (.EMF) and closes. Without a display (no DISPLAY or\n"
            "WAYLAND_DISPLAY, or -platform offscreen) it runs the same steps unattended: loads MAP, reads\n"
            "SCORES (extension .txt, one number per line), writes PICTURE (extension .EMF) and reports on\n"
            "standard error. Exit code 0 when all went well, 1 otherwise.\n"
            "\n"
            "  --bmp FILE          also write the picture as a bitmap (unattended run)\n"
            "  -platform offscreen run unattended even when a display is there\n"
            "  --help              show this text and exit\n"
            "  --version           show the version and exit\n",
    .options = kPolytintOptions};

} // namespace polytint
