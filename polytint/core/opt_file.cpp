/*
 * Links a map file to its OPT options file. The OPT name is the map's name with the extension
 * .OPT. Reading splits the text into lines and hands each KEY VALUE pair to EmfOptions. Writing
 * formats every option record as one line. Each accepted line goes through FindOption and
 * SetOptionFromText, so it is stored and applied to the live variables at once, and a later line
 * for the same key overrides an earlier one.
 */
#include "file_names.hpp"
#include "number_format.hpp"
#include "options.hpp"

namespace polytint {

std::string OptFileName(const std::string& map_file_name) {
    return ResolveFileNameCase(ChangeFileExt(map_file_name, ".OPT"));
}

void ReadOptText(std::string_view text, EmfOptions& options, std::ostream* console) {
    // A line ends at CR, LF or CR LF. A CR LF pair is consumed as one break, so it yields no extra
    // line.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string line(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        // Everything from '!' on is a comment, which is where FormatOptionLine puts the
        // description. Control characters then become spaces, so a tab can separate key and value.
        if (const auto bang = line.find('!'); bang != std::string::npos) line.resize(bang);
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        const std::string_view trimmed = TrimControl(line);
        if (trimmed.empty()) continue;
        const auto space = trimmed.find(' ');
        if (space == std::string_view::npos) {
            // A known key alone is how an empty text option is written (the title, by default): the
            // line leaves the option at its default and is not worth a message on every load.
            if (console && options.FindOption(trimmed) < 0)
                *console << "Ignored unrecognized option (no space): \"" << trimmed << "\"\n";
            continue;
        }
        // The key is the text up to the first space, and the value is the trimmed rest.
        const int number = options.FindOption(trimmed.substr(0, space));
        if (number < 0) {
            if (console) *console << "Ignored unrecognized option: \"" << trimmed << "\"\n";
            continue;
        }
        if (!options.SetOptionFromText(number, TrimControl(trimmed.substr(space + 1)))) {
            if (console) *console << "Ignored undecipherable option: \"" << trimmed << "\"\n";
        }
    }
}

Status ReadOptFile(const std::string& map_file_name, EmfOptions& options, std::ostream* console) {
    const std::string name = OptFileName(map_file_name);
    std::string text;
    if (!ReadWholeFile(name, text)) return Status::InputError("Cannot open file " + name);
    ReadOptText(text, options, console);
    return Status::Ok();
}

Status WriteOptFile(const std::string& map_file_name, const EmfOptions& options) {
    std::string text;
    for (const auto& record : options.Options) {
        text += FormatOptionLine(record);
        text += "\r\n";
    }
    return WriteWholeFile(OptFileName(map_file_name), text);
}

} // namespace polytint
