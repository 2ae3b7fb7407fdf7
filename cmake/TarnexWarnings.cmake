# Warnings are errors on every target of ours; third-party headers come in as system includes.
function(tarnex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 at -O3 reports overlapping memcpy inside std::string concatenation that cannot happen
  # (GCC bug 105329); keep the warning visible but not fatal there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# Registers a GoogleTest executable with CTest. Discovery runs before the tests, not at build time,
# so a sanitizer build does not run every test binary while building.
function(tarnex_gtest target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  tarnex_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
