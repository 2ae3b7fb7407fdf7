#pragma once
// Combar's command line: Combar OLD NEW SUP [-options], options any of U, P, M and S.

#include "harlib/status.hpp"

#include <span>
#include <string>
#include <string_view>

namespace combar {

struct CombarArgs {
    std::string old_file;
    std::string new_file;
    std::string sup_file;
    bool keep_unaffected = true;   // no U
    bool keep_names = false;       // P
    bool conserve_memory = false;  // M, also set by S
    bool single_precision = false; // S
};

// The arguments, or the message of a fatal error ("Too few parameters - 3 are needed", ...).
[[nodiscard]] har::Result<CombarArgs> ParseCombarArgs(std::span<const std::string_view> args);

// The three lines describing the options, each without its indent.
[[nodiscard]] std::string OptionLine(const CombarArgs& args, int which);

} // namespace combar
