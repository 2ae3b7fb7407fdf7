/*
 * Holds the library's sparse-storage threshold in a process-wide slot, filled lazily from
 * UseSparse unless SetSparsePercent stored a value first.
 */
#include "harlib/tarnex_settings.hpp"

#include "common/tarnex_settings.hpp"

#include <optional>

namespace har {
namespace {

std::optional<int>& SparsePercentOverride() {
    static std::optional<int> value;
    return value;
}

} // namespace

bool UseSparseSetting() {
    return tarnex::ReadTarnexSetting("UseSparse").value_or(true);
}

int SparsePercent() {
    auto& value = SparsePercentOverride();
    // Cached from here on, so later changes to the settings file are not seen.
    if (!value) value = UseSparseSetting() ? 60 : 100;
    return *value;
}

void SetSparsePercent(int percent) {
    SparsePercentOverride() = percent;
}

} // namespace har
