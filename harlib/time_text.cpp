#include "harlib/time_text.hpp"

#include <iomanip>
#include <locale>
#include <sstream>

namespace har {
namespace {

std::locale UserLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        // An environment naming a locale that is not installed must not stop a program from writing.
        return std::locale::classic();
    }
}

} // namespace

std::string DateTimeText(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    std::ostringstream text;
    text.imbue(UserLocale());
    text << std::put_time(&parts, "%x %X");
    return text.str();
}

std::string LocalDateTimeText() {
    return DateTimeText(std::time(nullptr));
}

} // namespace har
