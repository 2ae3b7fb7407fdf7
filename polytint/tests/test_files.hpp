#pragma once
// The shared temporary folder, maps made up for the tests, and checking results.
#include "status.hpp"
#include "test_support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <string>

namespace polytint::test {

using tarnex::test::TempFolder;

// A map of `columns` x `rows` unit squares, one region each, as MIF and MID texts.
struct MapTexts {
    std::string mif;
    std::string mid;
};
MapTexts GridMap(int columns, int rows);

// For ASSERT_TRUE / EXPECT_TRUE: a failure shows its message.
inline ::testing::AssertionResult IsOk(const Status& status) {
    if (status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.message();
}
template <class T>::testing::AssertionResult IsOk(const Result<T>& result) {
    return IsOk(result.status());
}

} // namespace polytint::test
