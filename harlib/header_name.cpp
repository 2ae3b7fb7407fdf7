/*
 * Turns raw text into the four-character upper-case header name and checks names users give.
 * CheckHeaderName first drops blanks and keeps four characters, then normalises, so "a b" becomes
 * "AB  ". Other characters outside 33..126 still count among the four kept, but normalising then
 * drops them.
 */
#include "harlib/header_name.hpp"

namespace har {

std::string NormHeaderName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 33 || code > 126) continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        // Stops once four characters are kept, so later characters are ignored.
        if (out.size() == 4) break;
    }
    out.resize(4, ' ');
    return out;
}

bool IsReservedHeader(std::string_view name) {
    return NormHeaderName(name).starts_with("XX");
}

Status CheckHeaderName(std::string& name) {
    std::string kept;
    for (char c : name)
        if (c != ' ' && kept.size() < 4) kept += c;
    name = kept;
    if (name.empty()) return Status::error("Header must not be blank or all spaces");
    name = NormHeaderName(name);
    for (char c : name) {
        const bool legal =
            c == ' ' || (c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z') || c == '_';
        if (!legal) return Status::error("Header must only contain letters A-Z or digits 0-9");
    }
    if (name.starts_with("XX"))
        return Status::error("Header names beginning with \"XX\" are reserved for TARNEX internal use");
    return Status::ok();
}

} // namespace har
