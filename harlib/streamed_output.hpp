#pragma once
// An output file written header by header as the headers are made, so that a run holds at most one
// output array at a time. The records go to an exclusive temporary file beside the target, which takes
// the target's name only when everything has been written (with KeepExisting only if no file of that
// name has appeared meanwhile); a run that stops early (also on SIGINT or SIGTERM) leaves no output and
// no temporary.

#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"

#include <set>
#include <span>
#include <string>
#include <string_view>

namespace har {

class StreamedHarOutput {
  public:
    StreamedHarOutput() = default;
    ~StreamedHarOutput();
    StreamedHarOutput(const StreamedHarOutput&) = delete;
    StreamedHarOutput& operator=(const StreamedHarOutput&) = delete;

    // Creates the temporary file in the framing asked for and writes the bookkeeping headers:
    // creation time, creating program, compiler and a new history with the given lines added. With
    // KeepExisting an existing target is refused: "Output file: NAME already exists".
    [[nodiscard]] har::Status Open(const std::string& name, std::string_view program_name,
                                   std::string_view time_text, bool IsFujitsu = true,
                                   std::span<const std::string> history_lines = {},
                                   tarnex::ReplaceMode mode = tarnex::ReplaceMode::Replace);

    // Completes and writes one header, then releases it. Refuses the 10,051st header, an illegal
    // header name and a name already written, with the messages of the library's checks.
    [[nodiscard]] har::Status Add(har::HeaderPtr& header);

    // Flushes the temporary file and gives it the final name. With KeepExisting a file of that name
    // that another process created meanwhile is left alone: "Output file: NAME already exists".
    [[nodiscard]] har::Status Finish();

    [[nodiscard]] std::int32_t Count() const { return count_; }

  private:
    void Abandon() noexcept;
    har::Status AlreadyExists() const;

    har::RecordFile file_;
    bool fujitsu_ = true;
    tarnex::ReplaceMode mode_ = tarnex::ReplaceMode::Replace;
    std::string name_;
    std::set<std::string> written_names_;
    std::vector<std::string> names_by_position_;
    std::int32_t count_ = 0;
    bool open_ = false;
};

} // namespace har
