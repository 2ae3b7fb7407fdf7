#pragma once
// The bookkeeping headers every written HAR file carries (XXCD creation time, XXCR creating program,
// XXCP compiler, XXHS history) and the checks an image passes before it is written.
#include "harlib/header_rec.hpp"
#include "harlib/status.hpp"

#include <span>
#include <string>
#include <string_view>

namespace har {

// Library tag stored as the second string of XXCR.
inline constexpr std::string_view HarLibraryTag = "HARFILE 4/Jan/2010";
// String length of the history lines.
inline constexpr std::int32_t HistoryLineLength = 60;

// Upper-case family of the compiler that built the program: "GCC" or "CLANG".
std::string_view CompilerTag() noexcept;

// XXCD := "Creation Date and Time", one 70-character string "at " + time_text.
Status SetCreationDateHeader(HarFileRec& file, std::string_view time_text);
// XXCR := "Creating Program", [program_name, HarLibraryTag]; XXCP := the compiler tag in 6 characters.
Status SetCreatingProgHeader(HarFileRec& file, std::string_view program_name);
// XXHS := "File History" with the single line "no previous history", unless a history exists.
Status CreateHistoryHeader(HarFileRec& file);
// Makes sure XXHS, XXCD ("unknown time") and XXCR ("unknown") are present.
Status CompleteHarFile(HarFileRec& file);

// Appends one line (cut to 60 characters) to a history header.
// "UnExpected nil header", "StringRec=nil", + " [AddHistLine]".
Status AddHistLine(HeaderRec* history, std::string_view line);
// CreateHistoryHeader, then AddHistLine for each line, stopping at the first failure.
Status AddHistoryLines(HarFileRec& file, std::span<const std::string> lines);

// Checks the names of the image's headers and stores their normalised forms. Success with an empty
// message when all are legal and distinct; otherwise the message says which one is not (the caller
// treats a non-empty message as failure).
Status CheckHarFile(HarFileRec& file, std::string& findings);

} // namespace har
