#pragma once
#include <ctime>
#include <string>

namespace har {

// The local date and time as the user's locale writes them: its short date, a blank, its long time
// (for example "12/13/26 01:05:49"). Stamped into the XXCD header of every file the tools write.
std::string LocalDateTimeText();

// The same for a given moment; tests fix the moment.
std::string DateTimeText(std::time_t moment);

} // namespace har
