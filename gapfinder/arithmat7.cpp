/*
 * Combines two equally sized Mat7 arrays element by element with one of five operations. arithmat7
 * checks its arguments, fills a newly allocated array through Combine, and only then moves that
 * array into C, so C never holds a partly computed result.
 */
#include "arithmat7.hpp"

#include "harlib/har_read.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace gapfinder {
namespace {

// c may be a itself: each value is read before its place is written.
template <class Op>
void Apply(std::span<const float> a, std::span<const float> b, std::span<float> c, Op op) {
    // The length comes from `c` alone, so `a` and `b` must be at least as long. arithmat7 ensures
    // this by giving all three the same Dims.
    const std::size_t n = c.size();
    const float* const x = a.data();
    const float* const y = b.data();
    float* const z = c.data();
    for (std::size_t i = 0; i < n; ++i)
        z[i] = op(x[i], y[i]);
}

// The bound that the 'C' operation clamps its results to.
constexpr float Limit = 1'000'000.0f;

} // namespace

// An op not listed here leaves `c` unchanged, because the switch has no default.
void Combine(std::span<const float> a, std::span<const float> b, std::span<float> c, char op) {
    switch (op) {
    case '+':
        Apply(a, b, c, [](float x, float y) { return x + y; });
        break;
    case '-':
        Apply(a, b, c, [](float x, float y) { return x - y; });
        break;
    // Percentage change from y to x: x=110, y=100 gives 10. A zero or NaN base gives 0.
    case 'p':
        Apply(a, b, c, [](float x, float y) {
            if (y == 0.0f || std::isnan(y)) return 0.0f;
            return (x - y) * 100.0f / y;
        });
        break;
    // Change measured against y+100: x=110, y=10 gives 100*100/110, about 90.9. When y is -100 the
    // base is zero and the result is 100.
    case 'D':
        Apply(a, b, c, [](float x, float y) {
            const float base = y + 100.0f;
            if (base == 0.0f) return 100.0f;
            return (x - y) * 100.0f / base;
        });
        break;
    // Compounds two percentage changes: 10 and 10 give 10+10+1 = 21. NaN becomes -Limit, and
    // overflow to infinity is clamped to ±Limit.
    case 'C':
        Apply(a, b, c, [](float x, float y) {
            const float r = x + y + x * y / 100.0f;
            if (std::isnan(r)) return -Limit;
            return std::clamp(r, -Limit, Limit);
        });
        break;
    }
}

// With `allocate`, C is emptied first and again on any failure. Without it, C must already be
// allocated and is left as it was on failure. On success it is replaced in both cases.
har::Status arithmat7(const har::Mat7& A, const har::Mat7& B, har::Mat7& C, char op, bool allocate) {
    auto fail = [&](std::string message) {
        if (allocate) C.reset();
        return har::Status::error(std::move(message)).tag("arithmat7");
    };
    if (allocate)
        C.reset();
    else if (!C.is_allocated())
        return fail("Unexpected nil Root c");
    if (op != '+' && op != '-' && op != 'C' && op != 'D' && op != 'p')
        return fail(std::string("Undefined op \"") + op + "\"");
    if (!A.is_allocated()) return fail("Unexpected nil Root a");
    if (!B.is_allocated()) return fail("Unexpected nil Root b");
    // The caller matches the sizes; a mismatch here would read past the end of B.
    if (A.Dims != B.Dims) return fail("Arrays of different sizes");
    // The result is built apart from C, so a failed allocation leaves C as the rules above
    // describe.
    har::Mat7 result;
    if (auto st = har::AllocMat7(result, A.Dims); !st) return fail(std::move(st).message());
    har::AdviseHugePages(result.values());
    Combine(A.values(), B.values(), result.values(), op);
    C = std::move(result);
    return har::Status::ok();
}

} // namespace gapfinder
