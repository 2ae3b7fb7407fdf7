#pragma once
// Element-wise arithmetic on two seven-dimensional real arrays of equal sizes.
#include "harlib/mat7.hpp"
#include "harlib/status.hpp"

#include <span>

namespace gapfinder {

// C := A op B element by element, all in single precision:
//   '+'  A + B
//   '-'  A - B
//   'p'  (A - B) * 100 / B, 0 where B is 0 or not a number
//   'D'  (A - B) * 100 / (B + 100), 100 where B + 100 is 0
//   'C'  A + B + A * B / 100, limited to -1,000,000 .. 1,000,000, -1,000,000 where not a number
// With `allocate` set C is emptied first; otherwise it must already hold an array. Either way C ends up
// with a new array of A's sizes. Failures end with " [arithmat7]": "Unexpected nil Root c",
// "Undefined op \"x\"", "Unexpected nil Root a", "Unexpected nil Root b".
// c := a op b for the operators above (an unknown op leaves c as it is); c may be a itself, so a
// difference can take the place of its first operand without a third array.
void Combine(std::span<const float> a, std::span<const float> b, std::span<float> c, char op);

har::Status arithmat7(const har::Mat7& A, const har::Mat7& B, har::Mat7& C, char op, bool allocate);

} // namespace gapfinder
