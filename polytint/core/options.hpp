#pragma once
// The 36 drawing options of a map: the option table `Options` (key, description, kind, value, range),
// the defaults table `DefOptions`, the live variables the renderer reads, and the OPT file beside the
// map that stores them.
//
// Usage by the window: an EmfOptions lives as long as the program. LoadMap resets it
// (RegisterDefaultOptions), reads and writes the map's OPT file. The options dialog copies `Options`,
// edits the copy, assigns it back and calls ApplyAllOptions(); DefOptions restores defaults.
#include "map_model.hpp"
#include "status.hpp"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace polytint {

enum class TOptType { rxInt, rxBool, rxRGB, rxPos, rxString, rxreal2 };

// "Integer", "Boolean", "3 integers RGB value", "2 integers", "String", "2 real numbers".
std::string_view OptTypeDisplayName(TOptType type);

// A position as percentages of the picture's width and height.
struct TMapPos {
    std::uint8_t FromLeft = 0;
    std::uint8_t FromTop = 0;
    bool operator==(const TMapPos&) const = default;
};

struct TReal2 {
    double r1 = 0;
    double r2 = 0;
    bool operator==(const TReal2&) const = default;
};

// One live variable per option, named by its key; the renderer reads these.
struct LiveOptions {
    std::int32_t RegLineWidth = 0;
    TColor RegLineColor = 0;
    std::int32_t LineWidth = 0;
    std::int32_t FontSize = 0;
    std::int32_t SpaceAround = 0;
    std::int32_t DesiredWidth = 0;
    TColor LowColor = 0;
    TColor MidColor = 0;
    TColor HighColor = 0;
    bool UseGreys = false;
    TColor LowGrey = 0;
    TColor MidGrey = 0;
    TColor HighGrey = 0;
    TColor BackgroundColor = 0;
    bool AutoScale = false;
    TReal2 ScaleBounds;
    bool OrdinalShades = false;
    bool RGBScores = false;
    bool ShowLegend = false;
    std::int32_t ScoreNDec = 0;
    TMapPos LegendPos;
    bool NumberRegions = false;
    bool ShowScores = false;
    bool ShowNames = false;
    bool NumberRegionPatch = false;
    std::int32_t LabelSubRegionPercent = 0;
    std::string Title;
    TMapPos TitlePos;
    std::int32_t yytrans = 0;
    std::int32_t xDistort = 0;
    std::int32_t yDistort = 0;
    bool DotCentroids = false;
    bool DotCentroids1 = false;
    bool DotPolyStarts = false;
    bool CopyToClipboard = false;
    bool ShowPreview = false;
};

// Where an option's value goes in LiveOptions (the record's `OptPtr`).
using OptTarget =
    std::variant<std::monostate, std::int32_t LiveOptions::*, bool LiveOptions::*, TColor LiveOptions::*,
                 TMapPos LiveOptions::*, std::string LiveOptions::*, TReal2 LiveOptions::*>;

struct TEMFOption {
    std::string OptKey;
    std::string OptDesc;
    TOptType OptType = TOptType::rxInt;
    std::int32_t OptInt = 0;
    std::int32_t IntMin = 0;
    std::int32_t IntMax = 0;
    TReal2 OptReal2;
    std::string OptString;
    TColor OptColor = 0;
    bool OptBool = false;
    TMapPos OptPos;
    OptTarget OptPtr;
};

constexpr int kMaxOptions = 50;

class EmfOptions {
  public:
    // Starts with the defaults registered.
    EmfOptions();

    // Registers the 36 options with their defaults (setting the live variables) and copies the table
    // into DefOptions.
    void RegisterDefaultOptions();

    // Number of options in use; option numbers run 1..NumOptions().
    int NumOptions() const { return static_cast<int>(Options.size()); }
    TEMFOption& option(int number) { return Options[static_cast<std::size_t>(number - 1)]; }
    const TEMFOption& option(int number) const { return Options[static_cast<std::size_t>(number - 1)]; }

    // Copies the record's value of its kind into its live variable.
    void ApplyOption(const TEMFOption& record);
    void ApplyAllOptions();

    // Number of the first option whose key equals `key` ignoring case, or -1.
    int FindOption(std::string_view key) const;

    // Parses `text` by the option's kind; on success stores and applies it. A number outside
    // 1..NumOptions() is a FatalError "Bad OptNo".
    [[nodiscard]] bool SetOptionFromText(int number, std::string_view text);

    std::vector<TEMFOption> Options;
    std::vector<TEMFOption> DefOptions;
    LiveOptions live;

  private:
    TEMFOption& Add(TOptType type, OptTarget target, std::string_view key, std::string_view desc);
    void AddIntOption(std::int32_t LiveOptions::*var, std::string_view key, std::int32_t value,
                      std::int32_t min, std::int32_t max, std::string_view desc);
    void AddBoolOption(bool LiveOptions::*var, std::string_view key, int value, std::string_view desc);
    void AddColorOption(TColor LiveOptions::*var, std::string_view key, int red, int green, int blue,
                        std::string_view desc);
    void AddPosOption(TMapPos LiveOptions::*var, std::string_view key, int from_left, int from_top,
                      std::string_view desc);
    void AddStringOption(std::string LiveOptions::*var, std::string_view key, std::string_view value,
                         std::string_view desc);
    void AddReal2Option(TReal2 LiveOptions::*var, std::string_view key, double r1, double r2,
                        std::string_view desc);
};

// "0.#": at most one decimal, no trailing zero, "." as the point (1 -> "1", 2.54 -> "2.5").
std::string FormatOptReal(double x);

// KEY VALUE  ! DESCRIPTION [Kind]
std::string FormatOptionLine(const TEMFOption& record);

// The OPT file's name for a map file name (an existing file of another letter case is found).
std::string OptFileName(const std::string& map_file_name);

// Applies the lines of the map's OPT file in order. Lines that cannot be used are skipped; when
// `console` is given each gets its "Ignored ..." line there, except a known key standing alone (an empty
// text option as WriteOptFile writes it). An input error "Cannot open file NAME" when the file cannot
// be read.
Status ReadOptFile(const std::string& map_file_name, EmfOptions& options, std::ostream* console);
// The same on text in memory.
void ReadOptText(std::string_view text, EmfOptions& options, std::ostream* console);

// Writes all options, one line each in table order, CR LF. A failure is a write error
// "Cannot write file NAME: REASON".
Status WriteOptFile(const std::string& map_file_name, const EmfOptions& options);

} // namespace polytint
