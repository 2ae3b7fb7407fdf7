/*
 * Holds the process-wide count of bytes in use that every Block updates, the names and sizes of
 * the element kinds, and the text of the element-count and nil-pointer errors. SafeGetMem applies
 * its checks in order: the reference must be nil, the size must not be negative, a zero size
 * succeeds with nothing allocated, and the size must fit size_t before calloc is tried.
 */
#include "harlib/checked_memory.hpp"

#include <atomic>

namespace har {
namespace {
std::atomic<std::int64_t> bytes_in_use{0};
} // namespace

namespace detail {
void AddBytesInUse(std::int64_t delta) noexcept {
    // Relaxed ordering is enough because the count is only a tally: the atomic add still loses no
    // update made by concurrent threads, and no other memory is ordered by it.
    bytes_in_use.fetch_add(delta, std::memory_order_relaxed);
}
} // namespace detail

std::int64_t BytesInUse() noexcept {
    return bytes_in_use.load(std::memory_order_relaxed);
}

std::string_view ElementKindName(ElementKind kind) noexcept {
    switch (kind) {
    case ElementKind::Real:
        return "Real";
    case ElementKind::Integer:
        return "Integer";
    case ElementKind::String:
        return "String";
    case ElementKind::Logical:
        return "Logical";
    case ElementKind::Double:
        return "Double";
    }
    // Reached only for a value cast into ElementKind that matches none of its enumerators.
    return "Unknown";
}

int ElementKindSize(ElementKind kind) noexcept {
    switch (kind) {
    case ElementKind::Real:
    case ElementKind::Integer:
        // Byte widths of one element: 4 for Real and Integer, 8 for String and Double, 1 for
        // Logical, and 0 for an unknown kind.
        return 4;
    case ElementKind::String:
    case ElementKind::Double:
        return 8;
    case ElementKind::Logical:
        return 1;
    }
    return 0;
}

Status CheckElementCount(std::int64_t n, std::string_view limit_name, std::int64_t limit) {
    // n equal to the limit still passes. CheckElementCount(5, "Max", 3) gives "NElm(5)>Max(3)".
    if (n <= limit) return Status::ok();
    std::string message = "NElm(";
    message += std::to_string(n);
    message += ")>";
    message += limit_name;
    message += '(';
    message += std::to_string(limit);
    message += ')';
    return Status::error(std::move(message));
}

Status CheckNil(const void* reference) {
    return reference ? Status::error("Expected Nil Pointer") : Status::ok();
}

Status CheckNotNil(const void* reference) {
    return reference ? Status::ok() : Status::error("Unexpected Nil Pointer");
}

Status SafeGetMem(Block<std::byte>& reference, std::int64_t size) {
    if (!reference.is_nil()) return Status::error("pointer should be nil").tag("SafeGetMem");
    if (size < 0) return Status::error("Size<0").tag("SafeGetMem");
    // A zero size returns success with the reference still nil, and the count of bytes in use does
    // not change.
    if (size == 0) return Status::ok();
    // Where size_t is narrower than 64 bits, an oversized request fails as out of memory instead
    // of being truncated to a smaller allocation.
    if (std::uint64_t(size) > SIZE_MAX || !reference.allocate_zeroed(std::size_t(size)))
        return Status::error("Out of Memory - SafeGetMem").tag("SafeGetMem");
    return Status::ok();
}

} // namespace har
