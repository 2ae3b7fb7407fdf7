/*
 * Locates the manual: the contents page in the help folder next to the program's folder, and a
 * page with an anchor for each help topic number.
 */
#include "help_manual.hpp"

#include <filesystem>

namespace polytint {

std::string HelpFileFor(const std::string& program_file) {
    const auto folder = std::filesystem::path(program_file).parent_path();
    // The first parent_path gives the program's folder and the second gives its parent, so
    // /opt/pt/bin/polytint gives /opt/pt/share/polytint/help/index.html; lexically_normal removes
    // "." and ".." parts without reading the disk.
    return (folder.parent_path() / "share" / "polytint" / "help" / "index.html").lexically_normal().string();
}

std::string HelpTopicPage(int topic) {
    switch (topic) {
    case kHelpScores:
        return "scores.html#829176";
    case kHelpExport:
        return "export.html#654825";
    case kHelpCentres:
        return "centres.html#654827";
    case kHelpOptions:
        return "options.html#342517";
    case kHelpAutoScale:
        return "options.html#343536";
    case kHelpRgbScores:
        return "options.html#654828";
    default:
        return "index.html";
    }
}

} // namespace polytint
