/*
 * Hands the arguments after the program name to gapfinder::Run and returns its exit code.
 */
#include "gapfinder.hpp"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const int code = gapfinder::Run(args, std::cout);
    std::cout.flush();
    return code;
}
