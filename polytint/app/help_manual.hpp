#pragma once
#include <string>

namespace polytint {

// Help topic numbers the program opens.
inline constexpr int kHelpScores = 829176;
inline constexpr int kHelpExport = 654825;
inline constexpr int kHelpCentres = 654827;
inline constexpr int kHelpOptions = 342517;
inline constexpr int kHelpAutoScale = 343536;
inline constexpr int kHelpRgbScores = 654828;

// The manual's contents page for a program file: <program folder>/../share/polytint/help/index.html,
// the same in the build tree and after installation.
std::string HelpFileFor(const std::string& program_file);

// The page and anchor (for example "scores.html#829176") of a topic; the contents page for 0 or an
// unknown topic.
std::string HelpTopicPage(int topic);

} // namespace polytint
