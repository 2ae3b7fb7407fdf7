/*
 * Builds and keeps the option table. Each registered option is a TEMFOption record holding its
 * kind, its value fields and a pointer-to-member into LiveOptions, and ApplyOption copies the
 * field matching that pointer's type into the live variable. RegisterDefaultOptions adds the
 * options through the typed Add helpers, each of which applies its default immediately, then
 * snapshots the table into DefOptions. SetOptionFromText and FormatOptionLine are the two
 * directions of the OPT text form. Option numbers are 1-based positions in Options, looked up by
 * key ignoring ASCII case.
 */
#include "options.hpp"

#include "number_format.hpp"

#include <algorithm>
#include <type_traits>

namespace polytint {
namespace {

// Upper-cases ASCII only. Other bytes, including UTF-8 multibyte bytes, pass through unchanged, so
// the comparisons built on it ignore case for ASCII letters alone.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Cuts "A B  C" into trimmed tokens the way the OPT values are read: at single spaces, with the rest
// trimmed after each token, so runs of blanks separate like one.
std::vector<std::string_view> Tokens(std::string_view text) {
    // Example: "  10   80 " gives the tokens "10" and "80". An empty or all-blank text gives no
    // tokens, which the callers treat as too few values.
    std::vector<std::string_view> tokens;
    text = TrimControl(text);
    while (!text.empty()) {
        const auto space = text.find(' ');
        tokens.push_back(TrimControl(text.substr(0, space)));
        if (space == std::string_view::npos) break;
        text = TrimControl(text.substr(space + 1));
    }
    return tokens;
}

bool ParseIntInRange(std::string_view token, int min, int max, int& value) {
    std::int32_t v = 0;
    if (!ParseInt32(TrimControl(token), v) || v < min || v > max) return false;
    value = v;
    return true;
}

} // namespace

std::string_view OptTypeDisplayName(TOptType type) {
    switch (type) {
    case TOptType::rxInt:
        return "Integer";
    case TOptType::rxBool:
        return "Boolean";
    case TOptType::rxRGB:
        return "3 integers RGB value";
    case TOptType::rxPos:
        return "2 integers";
    case TOptType::rxString:
        return "String";
    case TOptType::rxreal2:
        return "2 real numbers";
    }
    // Reached only for a value outside the enumerators, because every TOptType case returns.
    return "";
}

EmfOptions::EmfOptions() {
    RegisterDefaultOptions();
}

// The returned reference points into Options and is used by the caller before the next Add.
// OptPtr's alternative must match the value field set afterwards, since ApplyOption chooses the
// field by the pointer's type and not by OptType. A table already holding kMaxOptions records is a
// FatalError.
TEMFOption& EmfOptions::Add(TOptType type, OptTarget target, std::string_view key, std::string_view desc) {
    if (Options.size() >= kMaxOptions) FatalError("Too many options");
    TEMFOption& record = Options.emplace_back();
    record.OptKey = key;
    record.OptDesc = desc;
    record.OptType = type;
    record.OptPtr = target;
    return record;
}

void EmfOptions::AddIntOption(std::int32_t LiveOptions::*var, std::string_view key, std::int32_t value,
                              std::int32_t min, std::int32_t max, std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxInt, var, key, desc);
    r.IntMin = min;
    r.IntMax = max;
    // The default is clamped into min..max; for example, value 12 with max 10 stores 10.
    r.OptInt = value > max ? max : (value < min ? min : value);
    ApplyOption(r);
}

void EmfOptions::AddBoolOption(bool LiveOptions::*var, std::string_view key, int value,
                               std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxBool, var, key, desc);
    // Any positive value counts as true, and 0 or a negative value counts as false.
    r.OptBool = value > 0;
    ApplyOption(r);
}

void EmfOptions::AddColorOption(TColor LiveOptions::*var, std::string_view key, int red, int green, int blue,
                                std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxRGB, var, key, desc);
    r.OptColor = RGBColor(red, green, blue);
    ApplyOption(r);
}

void EmfOptions::AddPosOption(TMapPos LiveOptions::*var, std::string_view key, int from_left, int from_top,
                              std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxPos, var, key, desc);
    r.OptPos = {static_cast<std::uint8_t>(from_left), static_cast<std::uint8_t>(from_top)};
    ApplyOption(r);
}

void EmfOptions::AddStringOption(std::string LiveOptions::*var, std::string_view key, std::string_view value,
                                 std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxString, var, key, desc);
    r.OptString = value;
    ApplyOption(r);
}

void EmfOptions::AddReal2Option(TReal2 LiveOptions::*var, std::string_view key, double r1, double r2,
                                std::string_view desc) {
    TEMFOption& r = Add(TOptType::rxreal2, var, key, desc);
    r.OptReal2 = {r1, r2};
    ApplyOption(r);
}

void EmfOptions::RegisterDefaultOptions() {
    // Clearing first makes this a reset. A second call rebuilds the same table and re-applies
    // every default instead of appending duplicates.
    Options.clear();
    using L = LiveOptions;
    AddIntOption(&L::RegLineWidth, "RegLineWidth", 1, -1, 10,
                 "Line width for region boundaries (-1[no line],0[thinnest line] ..10)");
    AddColorOption(&L::RegLineColor, "RegLineColor", 0, 0, 0, "Color for region boundaries");
    AddIntOption(&L::LineWidth, "LineWidth", 1, 0, 10, "Other Line width (0..10)");
    AddIntOption(&L::FontSize, "FontSize", 6, 1, 20, "Font Size (4..10)");
    AddIntOption(&L::SpaceAround, "SpaceAround", 5, -10, 100, "Border width (5..20)");
    AddIntOption(&L::DesiredWidth, "DesiredWidth", 900, 100, 2000, "Width of map (500..1500)");
    AddColorOption(&L::LowColor, "LowColor", 180, 255, 255, "Color for smallest score");
    AddColorOption(&L::MidColor, "MidColor", 225, 225, 90, "Color for median score");
    AddColorOption(&L::HighColor, "HighColor", 255, 100, 100, "Color for highest score");
    AddBoolOption(&L::UseGreys, "UseGreys", 0, "Use grey tints for region shading");
    AddColorOption(&L::LowGrey, "LowGrey", 240, 240, 240, "Grey for smallest score");
    AddColorOption(&L::MidGrey, "MidGrey", 170, 170, 170, "Grey for median score");
    AddColorOption(&L::HighGrey, "HighGrey", 100, 100, 100, "Grey for highest score");
    AddColorOption(&L::BackgroundColor, "BackgroundColor", 200, 255, 255, "Color for background or sea");
    AddBoolOption(&L::AutoScale, "AutoScale", 1, "Use automatic color scale");
    AddReal2Option(&L::ScaleBounds, "ScaleBounds", 1, 10, "Min and max for color scale (if not automatic)");
    AddBoolOption(&L::OrdinalShades, "OrdinalShades", 1, "Shade regions according to rank");
    AddBoolOption(&L::RGBScores, "RGBScores", 0, "Treat scores as RGB integers");
    AddBoolOption(&L::ShowLegend, "ShowLegend", 1, "Show color key for scores");
    AddIntOption(&L::ScoreNDec, "ScoreNDec", 2, 0, 6, "No. of decimal places for scores in color key (0..4)");
    AddPosOption(&L::LegendPos, "LegendPos", 10, 80,
                 "Color key position: Left,Top as % of Map size (10..90)");
    AddBoolOption(&L::NumberRegions, "NumberRegions", 1, "Show region numbers at region centres");
    AddBoolOption(&L::ShowScores, "ShowScores", 0, "Show region scores at region centres");
    AddBoolOption(&L::ShowNames, "ShowNames", 0, "Show region names at region centres");
    AddBoolOption(&L::NumberRegionPatch, "NumberRegionPatch", 0, "White patch behind region labels");
    AddIntOption(
        &L::LabelSubRegionPercent, "LabelSubRegionPercent", 30, 1, 99,
        "Enter number 1-99. Subpolygons with area > X% of total region will be labelled (default 30)");
    AddStringOption(&L::Title, "Title", "", "Map title: blank for no title");
    AddPosOption(&L::TitlePos, "TitlePos", 50, 95,
                 "Position of centre of Title: Left, Top as % of Map size (10..90)");
    AddIntOption(&L::yytrans, "yytrans", 100, 30, 200, "Stretch map vertically (80..120, 100=no stretch)");
    AddIntOption(&L::xDistort, "xDistort", 0, -80, 200,
                 "Positive values stretch right of map more than left (-30..+30, 0=no distortion)");
    AddIntOption(&L::yDistort, "yDistort", 0, -80, 200,
                 "Positive values stretch top of map more than bottom (-30..+30, 0=no distortion)");
    AddBoolOption(&L::DotCentroids, "DotCentroids", 0, "Show red dots at polygon centres");
    AddBoolOption(&L::DotCentroids1, "DotCentroids1", 0, "Show blue dots at 1st polygon centres");
    AddBoolOption(&L::DotPolyStarts, "DotPolyStarts", 0, "Mark 1st point of each polygon with red dot");
    AddBoolOption(&L::CopyToClipboard, "CopyToClipboard", 1, "Copy EMF to clipboard");
    AddBoolOption(&L::ShowPreview, "ShowPreview", 1, "Pop up window with preview of map");
    // DefOptions is a separate copy taken after registration, so later edits to Options leave the
    // defaults intact.
    DefOptions = Options;
}

void EmfOptions::ApplyOption(const TEMFOption& record) {
    // std::visit dispatches on the pointer-to-member held in OptPtr. The monostate alternative
    // matches no branch, so a record without a target changes nothing.
    std::visit(
        [&](auto member) {
            using T = decltype(member);
            if constexpr (std::is_same_v<T, std::int32_t LiveOptions::*>)
                live.*member = record.OptInt;
            else if constexpr (std::is_same_v<T, bool LiveOptions::*>)
                live.*member = record.OptBool;
            else if constexpr (std::is_same_v<T, TColor LiveOptions::*>)
                live.*member = record.OptColor;
            else if constexpr (std::is_same_v<T, TMapPos LiveOptions::*>)
                live.*member = record.OptPos;
            else if constexpr (std::is_same_v<T, std::string LiveOptions::*>)
                live.*member = record.OptString;
            else if constexpr (std::is_same_v<T, TReal2 LiveOptions::*>)
                live.*member = record.OptReal2;
        },
        record.OptPtr);
}

void EmfOptions::ApplyAllOptions() {
    // Needed after Options is assigned wholesale, because assigning the vector does not touch
    // live.
    for (const auto& record : Options)
        ApplyOption(record);
}

int EmfOptions::FindOption(std::string_view key) const {
    // Linear search over upper-cased keys. With the registered table, "fontsize" finds FontSize as
    // number 4.
    const std::string wanted = Upper(key);
    for (int i = 1; i <= NumOptions(); ++i)
        if (Upper(option(i).OptKey) == wanted) return i;
    return -1;
}

bool EmfOptions::SetOptionFromText(int number, std::string_view text) {
    if (number < 1 || number > NumOptions()) FatalError("Bad OptNo");
    TEMFOption& record = option(number);
    text = TrimControl(text);
    // Each case returns false before writing to the record when parsing fails, so a bad value
    // leaves both the record and the live variable unchanged.
    switch (record.OptType) {
    case TOptType::rxInt: {
        std::int32_t value = 0;
        if (!ParseInt32(text, value)) return false;
        record.OptInt = value;
        break;
    }
    case TOptType::rxBool: {
        // Only YES, TRUE, NO and FALSE are accepted, in any ASCII case, so "1" and "0" fail.
        const std::string upper = Upper(text);
        if (upper == "YES" || upper == "TRUE")
            record.OptBool = true;
        else if (upper == "NO" || upper == "FALSE")
            record.OptBool = false;
        else
            return false;
        break;
    }
    case TOptType::rxRGB: {
        // Tokens beyond the third are ignored. For example, "255 100 100" is read, while "255 100"
        // fails for lack of a blue.
        const auto tokens = Tokens(text);
        int rgb[3];
        for (std::size_t i = 0; i < 3; ++i)
            if (i >= tokens.size() || !ParseIntInRange(tokens[i], 0, 255, rgb[i])) return false;
        record.OptColor = RGBColor(rgb[0], rgb[1], rgb[2]);
        break;
    }
    case TOptType::rxPos: {
        const auto tokens = Tokens(text);
        int pos[2];
        for (std::size_t i = 0; i < 2; ++i)
            if (i >= tokens.size() || !ParseIntInRange(tokens[i], 0, 100, pos[i])) return false;
        record.OptPos = {static_cast<std::uint8_t>(pos[0]), static_cast<std::uint8_t>(pos[1])};
        break;
    }
    // The whole trimmed remainder is kept, inner spaces included, so a title may contain several
    // words.
    case TOptType::rxString:
        record.OptString = std::string(text);
        break;
    case TOptType::rxreal2: {
        const auto tokens = Tokens(text);
        double values[2];
        for (std::size_t i = 0; i < 2; ++i)
            if (i >= tokens.size() || !ParseRealLiteral(tokens[i], '.', values[i])) return false;
        record.OptReal2 = {values[0], values[1]};
        break;
    }
    }
    ApplyOption(record);
    return true;
}

std::string FormatOptReal(double x) {
    std::string text = FormatFixed(x, 1);
    // Whole values such as the ScaleBounds default 10 come out of FormatFixed as "10.0" and are
    // written as "10".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    // Small negatives round to "-0.0" and lose ".0" above. For example, -0.04 becomes "-0", which
    // is rewritten as "0".
    if (text == "-0") text = "0";
    return text;
}

std::string FormatOptionLine(const TEMFOption& record) {
    std::string value;
    switch (record.OptType) {
    case TOptType::rxInt:
        value = std::to_string(record.OptInt);
        break;
    case TOptType::rxBool:
        value = record.OptBool ? "True" : "False";
        break;
    case TOptType::rxRGB:
        value = std::to_string(RedOf(record.OptColor)) + " " + std::to_string(GreenOf(record.OptColor)) +
                " " + std::to_string(BlueOf(record.OptColor));
        break;
    case TOptType::rxPos:
        value = std::to_string(record.OptPos.FromLeft) + " " + std::to_string(record.OptPos.FromTop);
        break;
    case TOptType::rxString:
        value = record.OptString;
        break;
    case TOptType::rxreal2:
        value = FormatOptReal(record.OptReal2.r1) + " " + FormatOptReal(record.OptReal2.r2);
        break;
    }
    // The value sits between the key's space and "  ! ", and ReadOptText cuts off everything from
    // the '!'. An empty title gives "Title   ! ...", which reads back as a known key standing
    // alone and leaves the default in place.
    return record.OptKey + " " + value + "  ! " + record.OptDesc + " [" +
           std::string(OptTypeDisplayName(record.OptType)) + "]";
}

} // namespace polytint
