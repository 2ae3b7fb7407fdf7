#include "command_line.hpp"

#include <charconv>

namespace polytint {
namespace {

bool ParsePositive(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool ParseSize(std::string_view text, PictureSize& size) {
    const auto x = text.find_first_of("xX");
    return x != std::string_view::npos && ParsePositive(text.substr(0, x), size.width) &&
           ParsePositive(text.substr(x + 1), size.height);
}

} // namespace

bool ParseCommandLine(std::span<const std::string> args, CommandLine& line, std::string& message) {
    line = CommandLine{};
    auto values = [&](std::size_t& i, std::size_t count) -> bool {
        if (i + count < args.size()) return true;
        message = kCommandLineUsage;
        return false;
    };
    auto scores_from = [&](std::size_t& i, ScoresByNameSource::Kind kind) {
        if (!values(i, 2)) return false;
        if (line.scores.kind != ScoresByNameSource::Kind::None) {
            message = "Only one of --scores-har and --scores-csv can be given";
            return false;
        }
        line.scores.kind = kind;
        line.scores.file = args[i + 1];
        line.scores.item = args[i + 2];
        i += 2;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::vector<std::string>* files = arg == "--bmp"   ? &line.bmp_files
                                          : arg == "--png" ? &line.png_files
                                          : arg == "--svg" ? &line.svg_files
                                          : arg == "--pdf" ? &line.pdf_files
                                                           : nullptr;
        std::string* field = arg == "--name-field"  ? &line.fields.name_field
                             : arg == "--key-field" ? &line.fields.key_field
                             : arg == "--key"       ? &line.scores.key_column
                                                    : nullptr;
        if (files != nullptr || field != nullptr) {
            if (!values(i, 1)) return false;
            if (files) files->push_back(args[++i]);
            if (field) *field = args[++i];
        } else if (arg == "--size") {
            if (!values(i, 1)) return false;
            PictureSize size;
            if (!ParseSize(args[i + 1], size)) {
                message = "--size wants WIDTHxHEIGHT in pixels, not " + args[i + 1];
                return false;
            }
            line.png_size = size;
            ++i;
        } else if (arg == "--scores-har") {
            if (!scores_from(i, ScoresByNameSource::Kind::Har)) return false;
        } else if (arg == "--scores-csv") {
            if (!scores_from(i, ScoresByNameSource::Kind::Csv)) return false;
        } else {
            line.positional.push_back(arg);
        }
    }
    if (!line.scores.key_column.empty() && line.scores.kind != ScoresByNameSource::Kind::Csv) {
        message = "--key goes with --scores-csv";
        return false;
    }
    message.clear();
    return true;
}

} // namespace polytint
