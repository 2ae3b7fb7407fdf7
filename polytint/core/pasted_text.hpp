#pragma once
// Scores pasted as text (a spreadsheet column or row on the clipboard), and the names-and-scores text
// copied back out. The window reads the clipboard; everything here works on the text it got.
#include "map_model.hpp"
#include "status.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace polytint {

// Limit on the numbers of one pasted line (the parser's work buffer).
constexpr int kPasteBufferSize = 10000;

// Removes blanks from both ends of UTF-8 text: U+0000-U+000F, U+0011-U+0020, U+1680, U+180E,
// U+2000-U+200B, U+202F, U+205F, U+3000, U+FEFF (not U+0010, not U+00A0).
std::string TrimBlanks(std::string_view text);

// In place; the first comma becomes a point / the first point becomes a comma when the process decimal
// separator is ","; every comma is removed.
void CommaToPoint(std::string& text);
void PointToCommaInPlace(std::string& text);
std::string PointToComma(std::string text);
void StripThousandsCommas(std::string& text);

// One cell: empty or "-" is 0; thousands commas (point separator) or a decimal comma (comma separator);
// a trailing point is allowed. Failure: "\"TEXT\" is not a number".
Result<double> ParseNumber(std::string_view text);

// One line of tab-separated cells into a row of single-precision numbers (an empty line is a row of 0
// columns). Failures: "Too many numbers in pasted line (N), max is 10000." and
// "Expected number in col C, found: \"TEXT\".".
Result<std::vector<float>> ParsePastedLine(std::string_view line, int buffer_size = kPasteBufferSize);

// Splits clipboard text into lines at CR LF (and at a lone LF, which Linux programs put on the
// clipboard); a trailing line break, and one empty line before it, add no row.
// Failure on empty text: "Clipboard contains no suitable data".
Result<std::vector<std::string>> GetClipboardLines(std::string_view text);

// The whole text as a table of equal-length rows. Failures: the line messages, "At row R: ...",
// "row 1 has A numbers\r\nbut row R has B numbers".
Result<std::vector<std::vector<float>>> PasteMatrix(std::string_view text);

// The paste-scores command: a column of numregion numbers (or one row of them) becomes the scores,
// HasScores and the order follow. On failure the map is unchanged and the messages to show, in order,
// are returned (empty on success).
std::vector<std::string> PasteScores(tmap& map, std::string_view clipboard_text);

// Each region's name, then (with scores) a tab and the score with 4 decimals, CR LF after every line.
std::string CopyNamesText(const tmap& map);

} // namespace polytint
