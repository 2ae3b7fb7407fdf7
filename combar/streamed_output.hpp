#pragma once
// The NEW file written header by header as the headers are made, so that a run holds at most one
// output array at a time. The records go to an exclusive temporary file beside NEW, which becomes NEW
// only when everything has been written and only if no NEW has appeared meanwhile; a run that stops
// early (also on SIGINT or SIGTERM) leaves no NEW file and no temporary.

#include "header_rec.hpp"
#include "record_file.hpp"

#include <set>
#include <string>
#include <string_view>

namespace combar {

class StreamedHarOutput {
  public:
    StreamedHarOutput() = default;
    ~StreamedHarOutput();
    StreamedHarOutput(const StreamedHarOutput&) = delete;
    StreamedHarOutput& operator=(const StreamedHarOutput&) = delete;

    // Creates the temporary file (New Fujitsu framing) and writes the bookkeeping headers: creation
    // time, creating program, compiler and a new history.
    [[nodiscard]] har::Status Open(const std::string& name, std::string_view program_name,
                                   std::string_view time_text);

    // Completes and writes one header, then releases it. Refuses the 10,051st header, an illegal
    // header name and a name already written, with the messages of the library's checks.
    [[nodiscard]] har::Status Add(har::HeaderPtr& header);

    // Flushes the temporary file and gives it the final name. A NEW that another process created
    // meanwhile is left alone: "Output file: NEW already exists", as at the start.
    [[nodiscard]] har::Status Finish();

    [[nodiscard]] std::int32_t Count() const { return count_; }

  private:
    void Abandon() noexcept;
    har::Status AlreadyExists() const;

    har::RecordFile file_;
    std::string name_;
    std::set<std::string> written_names_;
    std::vector<std::string> names_by_position_;
    std::int32_t count_ = 0;
    bool open_ = false;
};

} // namespace combar
