/*
 * Turns clipboard text into region scores and back. The text is split into lines, each line into
 * tab-separated cells, and each cell into a number that follows the process decimal separator.
 * PasteMatrix requires every row to have row 1's length. PasteScores accepts the table only as one
 * column or one row of exactly numregion values, then stores them as raw scores and calls
 * OrderRegionsByScore. CopyNamesText writes names and four-decimal scores in the same tab and CR
 * LF layout.
 */
#include "pasted_text.hpp"

#include "number_format.hpp"
#include "scores.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace polytint {
namespace {

// Tab, CR and LF fall in the control range, so trimming a cell also removes a stray CR. The first
// two ranges skip 0x10, so that character is kept.
bool IsBlank(char32_t c) {
    return (c <= 0x0F) || (c >= 0x11 && c <= 0x20) || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Decodes the code point starting at byte i (a stray byte counts as itself); returns its length.
std::size_t CodePointAt(std::string_view s, std::size_t i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    c = b0;
    // ASCII bytes, lone continuation bytes and lead bytes 0xF8 and above decode as themselves with
    // length 1.
    if (b0 < 0x80 || (b0 & 0xC0) == 0x80 || b0 >= 0xF8) return 1;
    const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
    // A sequence cut short by the end of the text also stays a single byte. For example, a 3-byte
    // lead at index 5 of a 7-byte text needs index 7, which does not exist.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return 1;
    // The lead byte keeps its low 6-extra bits: 5 bits for two-byte, 4 for three-byte and 3 for
    // four-byte sequences.
    char32_t value = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 1;
        value = (value << 6) | (b & 0x3F);
    }
    c = value;
    return static_cast<std::size_t>(extra) + 1;
}

// Builds messages by appending; GCC 12 misreports chains of operator+ on strings (-Wrestrict).
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts)
        out.append(part);
    return out;
}

std::string Format(const char* format, int a, int b) {
    char buffer[160];
    // snprintf truncates output longer than 159 bytes, and the result is always NUL-terminated.
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        const std::size_t len = CodePointAt(text, begin, c);
        if (!IsBlank(c)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Steps back over at most three continuation bytes to find where the last code point
        // starts.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        char32_t c;
        const std::size_t len = CodePointAt(text, start, c);
        if (start + len != end) { // not one whole code point: the last byte stands alone
            start = end - 1;
            c = static_cast<unsigned char>(text[start]);
        }
        if (!IsBlank(c)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

void CommaToPoint(std::string& text) {
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
}

void PointToCommaInPlace(std::string& text) {
    if (ProcessDecimalSeparator() != ',') return;
    if (const auto point = text.find('.'); point != std::string::npos) text[point] = ',';
}

std::string PointToComma(std::string text) {
    PointToCommaInPlace(text);
    return text;
}

void StripThousandsCommas(std::string& text) {
    std::erase(text, ',');
}

Result<double> ParseNumber(std::string_view text) {
    const std::string trimmed = TrimBlanks(text);
    std::string t = trimmed;
    // An empty cell or a lone minus sign reads as 0 rather than an error.
    if (t.empty() || t == "-") return 0.0;
    // With a point separator, every comma is a thousands separator ("1,234.5" gives 1234.5). With
    // a comma separator, only the first comma becomes a point ("3,5" gives 3.5).
    if (ProcessDecimalSeparator() == '.')
        StripThousandsCommas(t);
    else if (ProcessDecimalSeparator() == ',')
        CommaToPoint(t);
    // A trailing point gets a zero, so "12." parses as 12.0.
    if (!t.empty() && t.back() == '.') t += '0';
    // The first character must be a sign, point or digit, so text such as "e5" is refused here.
    const bool starts_well =
        !t.empty() && (t[0] == '+' || t[0] == '-' || t[0] == '.' || (t[0] >= '0' && t[0] <= '9'));
    double value = 0;
    if (!starts_well || !ParseRealLiteral(t, '.', value))
        return Status::InputError(Join({"\"", trimmed, "\" is not a number"}));
    return value;
}

Result<std::vector<float>> ParsePastedLine(std::string_view line, int buffer_size) {
    if (line.empty()) return std::vector<float>{};
    const std::size_t tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    // The cell count is checked before any cell is parsed. The count shown in the message is
    // capped at the int maximum.
    if (tabs + 1 > static_cast<std::size_t>(buffer_size)) {
        const int count = tabs + 1 > 2147483647u ? 2147483647 : static_cast<int>(tabs + 1);
        return Status::InputError(
            Format("Too many numbers in pasted line (%d), max is %d.", count, buffer_size));
    }
    const int count = static_cast<int>(tabs + 1);
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (int c = 1; c <= count; ++c) {
        const auto tab = line.find('\t', start);
        // Consecutive tabs give empty cells, which become 0. For example, "1\t\t3" yields 1, 0, 3.
        const std::string_view cell =
            line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        start = tab == std::string_view::npos ? line.size() : tab + 1;
        const std::string t = TrimBlanks(cell);
        double value = 0;
        if (!t.empty()) {
            const Result<double> number = ParseNumber(t);
            if (!number)
                return Status::InputError(
                    Join({"Expected number in col ", std::to_string(c), ", found: \"", t, "\"."}));
            value = *number;
        }
        // Values are parsed as double and then narrowed to float.
        values.push_back(static_cast<float>(value));
    }
    return values;
}

Result<std::vector<std::string>> GetClipboardLines(std::string_view text) {
    if (text.empty()) return Status::InputError("Clipboard contains no suitable data");
    std::vector<std::string> lines;
    std::size_t start = 0;
    bool ends_with_break = false;
    // Lines split at LF, and one CR right before it is dropped. A CR alone does not end a line.
    while (start <= text.size()) {
        const auto lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        const std::size_t end = (lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
        lines.emplace_back(text.substr(start, end - start));
        start = lf + 1;
        // A break at the very end stops the loop without adding an empty last line.
        if (start == text.size()) {
            ends_with_break = true;
            break;
        }
    }
    // One empty line right before that final break is dropped too. For example, "1\r\n2\r\n\r\n"
    // gives the rows "1" and "2".
    if (ends_with_break && !lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

Result<std::vector<std::vector<float>>> PasteMatrix(std::string_view text) {
    Result<std::vector<std::string>> lines = GetClipboardLines(text);
    if (!lines) return std::move(lines).status();
    std::vector<std::vector<float>> table;
    table.reserve(lines->size());
    for (std::size_t r = 1; r <= lines->size(); ++r) {
        Result<std::vector<float>> row = ParsePastedLine((*lines)[r - 1]);
        if (!row) return Status::InputError(Join({"At row ", std::to_string(r), ": ", row.message()}));
        // Every row is compared with row 1, so the first row fixes the width.
        if (r > 1 && row->size() != table[0].size())
            return Status::InputError(
                Join({"row 1 has ", std::to_string(table[0].size()), " numbers\r\nbut row ",
                      std::to_string(r), " has ", std::to_string(row->size()), " numbers"}));
        table.push_back(std::move(*row));
    }
    return table;
}

std::vector<std::string> PasteScores(tmap& map, std::string_view clipboard_text) {
    const Result<std::vector<std::vector<float>>> table = PasteMatrix(clipboard_text);
    std::string message = table.message();
    const std::int32_t n = map.numregion();
    std::vector<float> values;
    if (table) {
        const std::size_t rows = table->size();
        const std::size_t columns = rows > 0 ? (*table)[0].size() : 0;
        // Either one column of n rows or one row of n values is accepted. With n = 1, the first
        // branch takes the single cell.
        if (rows == static_cast<std::size_t>(n) && columns == 1) {
            for (const auto& row : *table)
                values.push_back(row[0]);
        } else if (rows == 1 && columns == static_cast<std::size_t>(n)) {
            values = (*table)[0];
        } else {
            message = Join({"Size mismatch:\r\nClipboard has ", std::to_string(rows), " rows ",
                            std::to_string(columns), " columns\r\nMap has ", std::to_string(n), " regions."});
        }
    }
    // A parse error keeps its own message and a size mismatch gets its own. With no regions, even
    // a well-formed paste is refused. In every case the map is still untouched here.
    if (n < 1 || values.size() != static_cast<std::size_t>(n)) {
        std::vector<std::string> messages{Join(
            {"Clipboard should contain a column of ", std::to_string(n), " numbers, one for each region."})};
        if (!message.empty()) messages.push_back(message);
        return messages;
    }
    // Values go to regions 1..n in pasted order. HasScores is set and OrderRegionsByScore is
    // called only after all values are stored.
    for (std::int32_t i = 1; i <= n; ++i)
        map.region(i).RawScore = values[static_cast<std::size_t>(i - 1)];
    map.HasScores = true;
    OrderRegionsByScore(map);
    return {};
}

std::string CopyNamesText(const tmap& map) {
    std::string text;
    for (const auto& region : map.regions) {
        text += DisplayUtf8(region.regname);
        // Without scores, each line is the name alone.
        if (map.HasScores) {
            text += '\t';
            text += FormatFixed(region.RawScore, 4);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace polytint
