/*
 * Turns the command-line words into CombarArgs and gives the report line for each option. The
 * first three words are the file names. An optional fourth word is the option item, which is the
 * only thing that can change the defaults held in CombarArgs.
 */
#include "combar_options.hpp"

#include "text_rules.hpp"

namespace combar {

har::Result<CombarArgs> ParseCombarArgs(std::span<const std::string_view> args) {
    if (args.size() > 4) return har::Status::error("Too many parameters - only 3 or 4 are allowed");
    if (args.size() < 3) return har::Status::error("Too few parameters - 3 are needed");
    CombarArgs result;
    result.old_file = std::string(args[0]);
    result.new_file = std::string(args[1]);
    result.sup_file = std::string(args[2]);
    if (args.size() == 4) {
        std::string item = UpperAZ(args[3]);
        if (item.empty() || item.front() != '-')
            return har::Status::error("First letter of options must be a hyphen");
        item.erase(0, 1);
        if (item.empty()) return har::Status::error("No characters in options item.");
        // Removes only the first occurrence of a letter, so a repeated letter is left over and
        // rejected below: "-UU" leaves "U" and fails as unrecognized.
        auto take = [&item](char letter) {
            const auto at = item.find(letter);
            if (at == std::string::npos) return false;
            item.erase(at, 1);
            return true;
        };
        // U means discard, so its presence turns keep_unaffected off.
        result.keep_unaffected = !take('U');
        result.keep_names = take('P');
        result.conserve_memory = take('M');
        result.single_precision = take('S');
        if (!item.empty())
            return har::Status::error("Unrecognized characters \"" + item + "\" in options item.");
        // S implies M, since single precision is only used by the memory-conserving reader.
        if (result.single_precision) result.conserve_memory = true;
    }
    return result;
}

std::string OptionLine(const CombarArgs& args, int which) {
    switch (which) {
    case 0:
        return args.keep_unaffected ? "Headers unaffected by aggregation will be copied [no U option]."
                                    : "Headers unaffected by aggregation will be discarded [U option].";
    case 1:
        return args.keep_names ? "Original set names will be used on aggregated headers [P option]."
                               : "New set names will be used on aggregated headers [no P option].";
    // Any index other than 0 and 1 gives the memory line.
    default:
        if (args.single_precision)
            return "Extreme memory-conserving method (single precision) will be used [S option].";
        if (args.conserve_memory) return "Memory-conserving method will be used [M option].";
        return "Memory-conserving method will NOT be used [no S or M option].";
    }
}

} // namespace combar
