#pragma once
// The unattended run: `polytint MAP [SCORES [PICTURE]] [--bmp FILE]` without a window, with the
// options of CommandLine: more pictures (--png, --svg, --pdf, --size), the fields of a GDAL map and
// scores by region name from a HAR header or a CSV column.
//
// For the window: call RunUnattended from the window's first activation only when there is no display
// (NoDisplayAvailable); with a display the window runs the same steps itself through MapDocument
// (LoadMapIntoDocument, LoadScoresIntoDocument, RedrawDocument, WriteEmfFile, WritePictureFiles) and
// shows its messages.
#include "picture.hpp"

#include <ostream>
#include <span>
#include <string>

namespace polytint {

// True when neither DISPLAY nor WAYLAND_DISPLAY is set, or the arguments ask for "-platform offscreen".
bool NoDisplayAvailable(std::span<const std::string> args);

// Runs the command-line steps on `args` (program name and Qt's own options removed): loads the map
// (options reset, OPT read and written, CTR read or created), reads the scores from SCORES with the
// extension ".txt" (or by name with --scores-har / --scores-csv, whose unmatched regions and keys are
// reported on `err`), writes the picture to PICTURE with the extension ".EMF", and with "--bmp FILE",
// "--png FILE", "--svg FILE", "--pdf FILE" (any number) the same picture in those formats. Every
// message the window would show goes to `err`; the map utilities' fatal errors and the OPT file's
// "Ignored ..." lines go to `out`. Returns 0 when everything asked for was done, 1 when the
// map or scores could not be loaded (scores by name: also a header of the wrong type or shape, a missing
// column, a key matching two regions or a region matched twice) or a picture could not be written
// (with unreadable scores the unshaded picture is still written).
int RunUnattended(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                  TextMeasurer& measurer);

} // namespace polytint
