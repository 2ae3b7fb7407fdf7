#include "zonelist.hpp"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    int code = 1;
    try {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        code = zonelist::Run(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "ERROR: " << e.what() << "\n";
        code = 1;
    }
    std::cout.flush();
    return code;
}
