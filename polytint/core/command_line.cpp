/*
 * Turns the argument list into a CommandLine. It makes one pass: each option takes the arguments
 * after it, and anything that is not a known option is kept as a positional name. The cross-option
 * rule for --key is checked only after the pass, so option order never matters.
 */
#include "command_line.hpp"

#include <charconv>

namespace polytint {
namespace {

// from_chars must consume the whole text and the value must be above 0. So "0", "+5", "12a" and ""
// all fail.
bool ParsePositive(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool ParseSize(std::string_view text, PictureSize& size) {
    // The first x or X splits the text; "800x600" gives 800 by 600, while "800x" fails on its
    // empty height.
    const auto x = text.find_first_of("xX");
    return x != std::string_view::npos && ParsePositive(text.substr(0, x), size.width) &&
           ParsePositive(text.substr(x + 1), size.height);
}

} // namespace

Result<CommandLine> ParseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    auto usage = [] { return Status::InputError(kCommandLineUsage); };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // True when at least `count` arguments follow the option at i.
        const auto has_values = [&](std::size_t count) { return i + count < args.size(); };
        std::vector<std::string>* files = arg == "--bmp"   ? &line.bmp_files
                                          : arg == "--png" ? &line.png_files
                                          : arg == "--svg" ? &line.svg_files
                                          : arg == "--pdf" ? &line.pdf_files
                                                           : nullptr;
        std::string* field = arg == "--name-field"  ? &line.fields.name_field
                             : arg == "--key-field" ? &line.fields.key_field
                             : arg == "--key"       ? &line.scores.key_column
                                                    : nullptr;
        const ScoresByNameSource::Kind scores_kind = arg == "--scores-har"   ? ScoresByNameSource::Kind::Har
                                                     : arg == "--scores-csv" ? ScoresByNameSource::Kind::Csv
                                                                             : ScoresByNameSource::Kind::None;
        // A repeated file option appends another file. A repeated field option keeps only the last
        // value.
        if (files != nullptr || field != nullptr) {
            if (!has_values(1)) return usage();
            if (files) files->push_back(args[++i]);
            if (field) *field = args[++i];
        } else if (arg == "--size") {
            if (!has_values(1)) return usage();
            PictureSize size;
            if (!ParseSize(args[i + 1], size))
                return Status::InputError("--size wants WIDTHxHEIGHT in pixels, not " + args[i + 1]);
            line.png_size = size;
            ++i;
        } else if (scores_kind != ScoresByNameSource::Kind::None) {
            if (!has_values(2)) return usage();
            if (line.scores.kind != ScoresByNameSource::Kind::None)
                return Status::InputError("Only one of --scores-har and --scores-csv can be given");
            line.scores.kind = scores_kind;
            line.scores.file = args[i + 1];
            line.scores.item = args[i + 2];
            i += 2;
        } else {
            // Unknown options such as "--foo" also land here, as positional names.
            line.positional.push_back(arg);
        }
    }
    // Checked after the loop, so "--key ID --scores-csv s.csv POP" is accepted just like the
    // reverse order.
    if (!line.scores.key_column.empty() && line.scores.kind != ScoresByNameSource::Kind::Csv)
        return Status::InputError("--key goes with --scores-csv");
    return line;
}

} // namespace polytint
