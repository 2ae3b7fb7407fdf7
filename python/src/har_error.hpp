#pragma once
// The one place where harlib's Status becomes a Python exception: a failed Status is thrown as
// HarFailure, which the module translates into tarnex.HarError with harlib's message unchanged.
#include "harlib/status.hpp"

#include <stdexcept>
#include <string>

namespace tarnex_py {

struct HarFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws HarFailure with the message of a failed status; a success returns.
void ThrowIfFailed(const har::Status& status);

} // namespace tarnex_py
