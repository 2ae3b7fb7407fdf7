#pragma once
// Checked, zero-filled, counted memory blocks: the one way the HAR library allocates array storage.
// Every block adds its size to a process-wide count of bytes in use and takes it off again when
// released, so a leak shows as a count that does not return to its earlier value.

#include "harlib/status.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace har {

// ---- Element kinds and limits -------------------------------------------------------------------

enum class ElementKind { Real = 0, Integer = 1, String = 2, Logical = 3, Double = 4 };
std::string_view ElementKindName(ElementKind kind) noexcept;
int ElementKindSize(ElementKind kind) noexcept;

template <class T> constexpr ElementKind KindOf();
template <> constexpr ElementKind KindOf<float>() {
    return ElementKind::Real;
}
template <> constexpr ElementKind KindOf<double>() {
    return ElementKind::Double;
}
template <> constexpr ElementKind KindOf<std::int32_t>() {
    return ElementKind::Integer;
}

inline constexpr std::int64_t MaxLongInt = 268'435'454;
inline constexpr std::int64_t MaxSingle = 268'435'454;
inline constexpr std::int64_t MaxPtr = 134'217'726;
inline constexpr std::int64_t MaxRowBytes = 1'073'741'823; // MaxCol = this div the element size
inline constexpr std::int64_t MaxDimSize = 268'435'454;    // each size of a Mat7 or Mat2
inline constexpr std::int64_t MaxDoubleInnerSize = 134'217'726;

// "NElm(n)>Name(limit)" when n exceeds the limit.
Status CheckElementCount(std::int64_t n, std::string_view limit_name, std::int64_t limit);

// Bytes held by all checked blocks now.
std::int64_t BytesInUse() noexcept;

namespace detail {
void AddBytesInUse(std::int64_t delta) noexcept;
}

// ---- Blocks -------------------------------------------------------------------------------------

// A zero-filled block of `size()` elements of a trivially copyable type; empty ("nil") until
// allocated by SafeGetMem/SafeGetMem2. Moving hands the block over and leaves the source nil.
template <class T> class Block {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    Block() = default;
    ~Block() { reset(); }
    Block(Block&& other) noexcept : data_(other.data_), count_(other.count_) {
        other.data_ = nullptr;
        other.count_ = 0;
    }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = other.data_;
            count_ = other.count_;
            other.data_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool is_nil() const noexcept { return data_ == nullptr; }
    std::size_t size() const noexcept { return count_; }
    std::int64_t bytes() const noexcept { return std::int64_t(count_ * sizeof(T)); }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    std::span<T> span() noexcept { return {data_, count_}; }
    std::span<const T> span() const noexcept { return {data_, count_}; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

    // Releases the block (nil is accepted) and lowers the bytes in use.
    void reset() noexcept {
        if (data_) {
            detail::AddBytesInUse(-bytes());
            std::free(data_);
            data_ = nullptr;
            count_ = 0;
        }
    }

    // Allocates count zero-filled elements; false when the memory cannot be had.
    [[nodiscard]] bool allocate_zeroed(std::size_t count) noexcept {
        reset();
        if (count == 0) return true;
        void* p = std::calloc(count, sizeof(T));
        if (!p) return false;
        data_ = static_cast<T*>(p);
        count_ = count;
        detail::AddBytesInUse(bytes());
        return true;
    }

  private:
    T* data_ = nullptr;
    std::size_t count_ = 0;
};

// Nil checks with the library's messages.
Status CheckNil(const void* reference);    // "Expected Nil Pointer" when set
Status CheckNotNil(const void* reference); // "Unexpected Nil Pointer" when nil
template <class T> Status CheckNil(const Block<T>& b) {
    return CheckNil(static_cast<const void*>(b.data()));
}
template <class T> Status CheckNotNil(const Block<T>& b) {
    return CheckNotNil(static_cast<const void*>(b.data()));
}

// A zero-filled block of `size` bytes into a nil reference. Size 0 succeeds and leaves it nil.
// "pointer should be nil", "Size<0", "Out of Memory - SafeGetMem", each + " [SafeGetMem]".
Status SafeGetMem(Block<std::byte>& reference, std::int64_t size);

// A zero-filled block of count elements (count × sizeof(T) bytes, computed in 64 bits).
// Messages as SafeGetMem with "SafeGetMem2".
template <class T> Status SafeGetMem2(Block<T>& reference, std::int64_t count) {
    if (!reference.is_nil()) return Status::error("pointer should be nil").tag("SafeGetMem2");
    if (count < 0) return Status::error("Size<0").tag("SafeGetMem2");
    if (count == 0) return Status::ok();
    if (std::uint64_t(count) > SIZE_MAX / sizeof(T) || !reference.allocate_zeroed(std::size_t(count)))
        return Status::error("Out of Memory - SafeGetMem2").tag("SafeGetMem2");
    return Status::ok();
}

// Releases the block (nil is accepted) and leaves it nil.
template <class T> void SafeFreeMem(Block<T>& reference) noexcept {
    reference.reset();
}

} // namespace har
