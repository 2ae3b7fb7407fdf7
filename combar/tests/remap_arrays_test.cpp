/*
 * Tests the array remapping routines against values worked out by hand. A TargetIndex is built
 * from the source sizes, one optional mapping per dimension and the target sizes. ReMapSum adds
 * source cells into a double work buffer that ends up rounded into the float target. ReMapWeighted
 * keeps numerator and denominator buffers to form weighted means.
 */
#include "remap_arrays.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace combar {
namespace {

// Pads the sizes to seven dimensions with 1s so that a one- to three-dimensional array fits
// Sizes7.
Sizes7 Sizes(std::int32_t d1, std::int32_t d2 = 1, std::int32_t d3 = 1) {
    return {d1, d2, d3, 1, 1, 1, 1};
}

TEST(ReMapSum, TenByFiveAlongFirstDimension) {
    const std::vector<std::int32_t> p{1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
    std::vector<float> source(50);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 10; ++i)
            source[std::size_t(j * 10 + i)] = float((i + 1) * 10 + j);
    const TargetIndex index(Sizes(10, 5), {&p}, Sizes(3, 5));
    std::vector<double> work(std::size_t(index.TargetCells()));
    std::vector<float> target(work.size());
    ReMapSum(source, index, work, target);
    ASSERT_EQ(target.size(), 15u);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(target[std::size_t(j * 3 + 0)], float(10 + 20 + 30 + 40 + 4 * j));
        EXPECT_EQ(target[std::size_t(j * 3 + 1)], float(50 + 60 + 70 + 80 + 4 * j));
        EXPECT_EQ(target[std::size_t(j * 3 + 2)], float(90 + 100 + 2 * j));
    }
}

TEST(ReMapSum, MappedSecondAndThirdDimensionsAndUnreachedCells) {
    // 2 x 3 x 2 onto 2 x 4 x 1: dimension 2 sends 1,2,3 to 4,1,4 (cells 2 and 3 get nothing).
    const std::vector<std::int32_t> p2{4, 1, 4};
    const std::vector<std::int32_t> p3{1, 1};
    std::vector<float> source(12);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = float(i + 1);
    const TargetIndex index(Sizes(2, 3, 2), {nullptr, &p2, &p3}, Sizes(2, 4, 1));
    std::vector<double> work(std::size_t(index.TargetCells()));
    std::vector<float> target(work.size());
    ReMapSum(source, index, work, target);
    // source (i1,i2,i3) value = 1 + i1 + 2*i2 + 6*i3 (0-based)
    const std::vector<float> expected{3 + 9, 4 + 10, 0, 0, 0, 0, 1 + 5 + 7 + 11, 2 + 6 + 8 + 12};
    EXPECT_EQ(target, expected);
}

TEST(ReMapSum, AccumulatesInDoublePrecision) {
    // A running single-precision sum of a million 0.1f values would drift far from 100000. The
    // expected value is the double product rounded once to float.
    const std::vector<std::int32_t> p(1'000'000, 1);
    const std::vector<float> source(1'000'000, 0.1f);
    const TargetIndex index(Sizes(1'000'000), {&p}, Sizes(1));
    std::vector<double> work(std::size_t(index.TargetCells()));
    std::vector<float> target(work.size());
    ReMapSum(source, index, work, target);
    EXPECT_EQ(target[0], static_cast<float>(1'000'000 * static_cast<double>(0.1f)));
    EXPECT_NEAR(target[0], 100000.0f, 2.0f);
}

TEST(ReMapSum, SumsBeyondSinglePrecisionBecomeInfinite) {
    // 1e300 and -1e300 are beyond float range and become plus and minus infinity. 3.0e38 is still
    // within range and stays finite.
    const std::vector<double> work{1e300, -1e300, 3.0e38, 0.5};
    std::vector<float> target(work.size());
    RoundToSingle(work, target);
    EXPECT_EQ(target[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(target[1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(target[2], 3.0e38f);
    EXPECT_EQ(target[3], 0.5f);
}

TEST(ReMapWeighted, WeightedAndPlainMeans) {
    struct Case {
        float w1, w2;
        float expected;
    };
    // Cell 1 gets (10*w1 + 20*w2)/(w1 + w2), for example (10 + 60)/4 = 17.5. When the weights
    // total zero it falls back to the plain mean, 15. Cell 2 has only the value 7 with weight 0,
    // so its plain mean is 7.
    const Case cases[] = {{1, 3, 17.5f}, {0, 0, 15.0f}, {2, 2, 15.0f}, {0, 5, 20.0f}};
    const std::vector<std::int32_t> p{1, 1, 2};
    for (const auto& c : cases) {
        const std::vector<float> values{10, 20, 7};
        const std::vector<float> weights{c.w1, c.w2, 0};
        const TargetIndex index(Sizes(3), {&p}, Sizes(3));
        std::vector<double> num(3), den(3);
        std::vector<float> target(3);
        ReMapWeighted(values, weights, index, num, den, target);
        ASSERT_EQ(target.size(), 3u);
        EXPECT_FLOAT_EQ(target[0], c.expected);
        EXPECT_FLOAT_EQ(target[1], 7.0f);
        EXPECT_EQ(target[2], 0.0f); // nothing maps there
    }
}

} // namespace
} // namespace combar
