#include "harlib/tarnex_settings.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace har {
namespace {

std::string Trim(std::string_view text) {
    const auto is_blank = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && is_blank(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<bool> ParseBool(const std::string& value) {
    const std::string word = Lower(value);
    if (word == "true" || word == "1" || word == "yes") return true;
    if (word == "false" || word == "0" || word == "no") return false;
    return std::nullopt;
}

std::optional<int>& SparsePercentOverride() {
    static std::optional<int> value;
    return value;
}

} // namespace

std::filesystem::path TarnexConfigPath() {
    if (const char* named = std::getenv("TARNEX_CONFIG"); named != nullptr && *named != '\0') return named;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "TARNEX" / "TARNEX.ini";
}

std::optional<bool> ReadTarnexBool(const std::filesystem::path& file, std::string_view key) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file);
    if (!in) return std::nullopt;
    const std::string wanted_key = Lower(std::string(key));
    bool in_section = false;
    std::optional<bool> found;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = Trim(line); // also drops the CR of CR LF files
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[') {
            in_section = text.back() == ']' && Lower(Trim(text.substr(1, text.size() - 2))) == "tarnex";
            continue;
        }
        if (!in_section) continue;
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        if (Lower(Trim(std::string_view(text).substr(0, eq))) != wanted_key) continue;
        found = ParseBool(Trim(std::string_view(text).substr(eq + 1)));
    }
    return found;
}

bool UseSparseSetting() { return ReadTarnexBool(TarnexConfigPath(), "UseSparse").value_or(true); }

bool ForceDecimalPointSetting() { return ReadTarnexBool(TarnexConfigPath(), "ForceDecimalPoint").value_or(false); }

int SparsePercent() {
    auto& value = SparsePercentOverride();
    if (!value) value = UseSparseSetting() ? 60 : 100;
    return *value;
}

void SetSparsePercent(int percent) { SparsePercentOverride() = percent; }

} // namespace har
