#include "exitlev.hpp"

#include <string>

namespace exitlev {
namespace {

// The argument is taken only when it is exactly one decimal digit; "05", " 5" and "" are refused.
bool ParseDigit(std::string_view arg, int& value) {
    const std::string_view cut = arg.substr(0, 2);
    if (cut.size() != 1 || cut[0] < '0' || cut[0] > '9') return false;
    value = cut[0] - '0';
    return true;
}

void WriteUsage(std::ostream& out) {
    out << "Error: single digit parameter required\n"
        << "\n"
        << "EXITLEV: sets or clears the DOS ErrorLevel, for use in batch files\n"
        << "USAGE:   EXITLEV n\n"
        << "   where n is a digit 0-9   (0 means no error)\n"
        << "\n";
}

} // namespace

int Run(std::span<const std::string_view> args, std::ostream& out) {
    int value = 0;
    if (args.size() != 1 || !ParseDigit(args[0], value)) {
        value = 1;
        WriteUsage(out);
    }
    out << "DOS ErrorLevel has been set to " << value << "\n";
    return value;
}

} // namespace exitlev
