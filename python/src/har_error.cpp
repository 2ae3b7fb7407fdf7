/*
 * Turns a failed harlib status into a HarFailure carrying its message.
 */
#include "har_error.hpp"

namespace tarnex_py {

void ThrowIfFailed(const har::Status& status) {
    if (status.failed()) throw HarFailure(status.message());
}

} // namespace tarnex_py
